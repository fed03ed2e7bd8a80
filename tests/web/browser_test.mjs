// Plays games in headless Chromium from the web sites zorpack --web made, as a player
// would: the canvas after a number of frames must show the same pixels as the desktop
// run-time's dumped frame of the same game under --fixed-clock, keys pressed on the page
// must reach the game, and a game's error report must show on the page.
//
//   node browser_test.mjs WORKDIR
// WORKDIR holds sites/NAME/ (one web site per game) and desktop/NAME/ (the desktop frames),
// as scripts/test-web prepares them. Exits with 0 when every case passes.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const require = createRequire(process.env.ZOR_NODE_MODULES + '/');
const puppeteer = require('puppeteer-core');

const work = path.resolve(process.argv[2]);
const here = path.dirname(new URL(import.meta.url).pathname);
const frames = Number(process.env.ZOR_WEB_FRAMES || 60);

// A static server for the sites, as any web server would serve them.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  const file = path.join(work, 'sites', path.normalize(decodeURIComponent(url.pathname)));
  if (!file.startsWith(path.join(work, 'sites')) || !fs.existsSync(file) ||
      !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: process.env.ZOR_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: fs.mkdtempSync(path.join(work, 'profile-')),
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--window-size=800,600'],
});

// Every sound the page hands the browser's decoder, counted as it is decoded or refused.
function countDecodedSounds() {
  const sounds = window.zorSounds = { asked: 0, decoded: 0, refused: [] };
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function(data, onDone, onFail) {
    sounds.asked++;
    return decode.call(this, data, buffer => {
      sounds.decoded++;
      if (onDone) onDone(buffer);
    }, err => {
      sounds.refused.push(String(err));
      if (onFail) onFail(err);
    });
  };
}

const pages = [];
async function open(site, args) {
  const page = await browser.newPage();
  pages.push(page);
  // Any uncaught error of the page fails the case it happens in.
  page.errors = [];
  page.on('pageerror', err => page.errors.push(String(err && err.message || err)));
  await page.evaluateOnNewDocument(countDecodedSounds);
  const query = args ? '?args=' + encodeURIComponent(args.join(' ')) : '';
  await page.goto(`${base}/${site}/index.html${query}`);
  return page;
}

async function waitState(page, state, seconds) {
  await page.waitForFunction(s => document.body.dataset.state === s,
                             { timeout: seconds * 1000, polling: 50 }, state);
}

const pageState = page => page.evaluate(() => ({
  state: document.body.dataset.state,
  status: document.body.dataset.status,
  error: document.getElementById('error').textContent,
  errorShown: getComputedStyle(document.getElementById('error')).display !== 'none',
  output: document.getElementById('output').textContent,
}));

// Writes the canvas (its own pixels, not the scaled picture on the page) as PNG.
async function saveCanvas(page, file) {
  const url = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
}

function samePixels(png, bmp) {
  try {
    execFileSync('/usr/bin/python3', [path.join(here, 'same_pixels.py'), png, bmp], { stdio: 'pipe' });
    return null;
  } catch (err) {
    return String(err.stdout) + String(err.stderr);
  }
}

const cases = [
  {
    name: 'Gem Chase shows the desktop frame after the same number of frames',
    async run() {
      const page = await open('gemchase', ['--fixed-clock', '--no-splash', '--frames', frames]);
      await waitState(page, 'ended', 120);
      const shot = path.join(work, 'gemchase-canvas.png');
      await saveCanvas(page, shot);
      const s = await pageState(page);
      if (s.status !== '0') return `status ${s.status}, page says: ${s.error}`;
      if (s.errorShown) return `the page shows an error: ${s.error}`;
      const desktop = path.join(work, 'desktop', 'gemchase',
                                `frame${String(frames - 1).padStart(5, '0')}.bmp`);
      return samePixels(shot, desktop);
    },
  },
  {
    name: 'every sound of Gem Chase is decoded by the browser',
    async run() {
      const page = await open('gemchase', ['--fixed-clock', '--no-splash', '--frames', 5]);
      await waitState(page, 'ended', 60);
      // Decoding finishes after the load returned; wait until each sound has an answer.
      await page.waitForFunction(
        () => zorSounds.decoded + zorSounds.refused.length >= zorSounds.asked,
        { timeout: 30000, polling: 50 }).catch(() => {});
      const sounds = await page.evaluate(() => zorSounds);
      const s = await pageState(page);
      // Its two sounds: chime.pcm (headerless PCM) and hit.wav.
      return sounds.asked === 2 && sounds.decoded === 2 && !s.errorShown
        ? null : `sounds ${JSON.stringify(sounds)}, error box "${s.error}"`;
    },
  },
  {
    name: 'the canvas is scaled to fit the window with crisp pixels',
    async run() {
      const page = await open('gemchase', ['--fixed-clock', '--no-splash', '--frames', 5]);
      await waitState(page, 'ended', 60);
      const box = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { w: c.width, h: c.height, cssW: r.width, cssH: r.height,
                 rendering: getComputedStyle(c).imageRendering };
      });
      // 320 x 200 in an 800 x 600 window: twice the size, every game pixel 2 x 2.
      if (box.w !== 320 || box.h !== 200 || box.cssW !== 640 || box.cssH !== 400)
        return 'canvas ' + JSON.stringify(box);
      if (box.rendering !== 'pixelated') return 'image-rendering ' + box.rendering;
      return null;
    },
  },
  ...[
    { key: 'Space', status: '21' },
    { key: 'ArrowUp', status: '22' },
    { key: 'KeyA', status: '23' },
  ].map(k => ({
    name: `the ${k.key} key pressed on the page reaches the game`,
    async run() {
      const page = await open('keys');
      await waitState(page, 'running', 60);
      await page.click('#canvas');
      // Held long enough to be seen by a frame.
      await page.keyboard.down(k.key);
      await waitState(page, 'ended', 30).catch(() => {});
      await page.keyboard.up(k.key);
      const s = await pageState(page);
      return s.state === 'ended' && s.status === k.status
        ? null : `state ${s.state}, status ${s.status}, output ${s.output}`;
    },
  })),
  {
    name: 'a game that runs many frames leaves the page responsive',
    async run() {
      const page = await open('keys', ['--fixed-clock']);
      await waitState(page, 'running', 60);
      // The game runs flat out; the page must still answer.
      const started = Date.now();
      await page.evaluate(() => new Promise(r => setTimeout(r, 50)));
      const waited = Date.now() - started;
      return waited < 5000 ? null : `the page answered after ${waited} ms`;
    },
  },
  {
    name: 'an error report shows on the page',
    async run() {
      const page = await open('broken');
      await page.waitForFunction(
        () => document.getElementById('error').textContent.includes('ZOR Execution error'),
        { timeout: 60000, polling: 100 }).catch(() => {});
      const s = await pageState(page);
      return s.errorShown && /ZOR Execution error: .*\(load_fpg\)/.test(s.error)
        ? null : `error box ${s.errorShown ? 'shown' : 'hidden'}: "${s.error}"`;
    },
  },
  {
    name: 'a site without its game says so on the page',
    async run() {
      const page = await open('nogame');
      await waitState(page, 'ended', 60);
      const s = await pageState(page);
      return s.errorShown && s.error.includes('cannot load game.zx')
        ? null : `error box: "${s.error}"`;
    },
  },
];

let failed = 0;
for (const c of cases) {
  let problem;
  try {
    problem = await c.run();
  } catch (err) {
    problem = String(err && err.stack || err);
  }
  const errors = pages.flatMap(page => page.errors);
  if (!problem && errors.length) problem = 'page errors: ' + errors.join('; ');
  for (const page of pages.splice(0)) await page.close().catch(() => {});
  console.log(`${problem ? 'FAIL' : 'ok  '} ${c.name}${problem ? ': ' + problem : ''}`);
  if (problem) failed++;
}
await browser.close();
server.close();
console.log(failed ? `${failed} of ${cases.length} web cases failed` :
                     `all ${cases.length} web cases passed`);
process.exit(failed ? 1 : 0);
