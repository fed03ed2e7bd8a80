// Frames per second of games in headless Chromium: opens each site's page with
// --fixed-clock --no-splash --frames N (every frame starts on time, so the game runs as
// fast as it can) and divides N by the time from the game's start to its end, as the page
// records them. Best of three runs.
//   node fps.mjs SITES_DIR FRAMES NAME...
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const require = createRequire(process.env.ZOR_NODE_MODULES + '/');
const puppeteer = require('puppeteer-core');
const [sites, frames, ...names] = process.argv.slice(2);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const file = path.join(sites, path.normalize(new URL(req.url, 'http://x').pathname));
  if (!fs.existsSync(file) || !fs.statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const browser = await puppeteer.launch({
  executablePath: process.env.ZOR_CHROMIUM || '/usr/bin/chromium', headless: true,
  userDataDir: fs.mkdtempSync('/tmp/zor-fps-'),
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
for (const name of names) {
  let best = 0;
  for (let run = 0; run < 3; run++) {
    const page = await browser.newPage();
    const args = encodeURIComponent(`--fixed-clock --no-splash --frames ${frames}`);
    await page.goto(`http://127.0.0.1:${server.address().port}/${name}/index.html?args=${args}`);
    await page.waitForFunction(() => document.body.dataset.state === 'ended',
                               { timeout: 600000, polling: 100 });
    const ms = await page.evaluate(() => document.body.dataset.ended - document.body.dataset.started);
    best = Math.max(best, frames / (ms / 1000));
    await page.close();
  }
  console.log(`${name} ${best.toFixed(0)}`);
}
await browser.close();
server.close();
