// Every statement and operator once.
const N = 4, M = N * 2 + 'a';
global g[N] = {1, 2}, t = "text\n\x41", h;
local hp = 3, inv[2];
import "lib.so" { add(2), count(0) };
function f(a, b) { return a % b + a / b - (a << 2 | b >> 1 ^ ~a & b); }
process p(x, y, speed) {
    private k = 1, arr[3] = {1, 2, 3};
    clone { k++; }
    loop {
        x += speed; y -= 1; k *= 2; k /= 3; k %= 5; k &= 7; k |= 8; k ^= 1; k <<= 1; k >>= 1;
        if (k > 3 && y < 0 || !k) break; else continue;
        frame(50);
    }
    return k ? 1 : 2;
}
process main() {
    private i, e;
    for (i = 0; i < sizeof(g); i++) { g[i]++; --g[i]; }
    do { i--; } while (i >= 0);
    while (!key(_ESC)) {
        switch (i) { case 1: frame; case 2, 3: h = 1; case 4..9: h = 2; default: h = 3; }
        e = p(1, 2, 3);
        e.x = father.x + son.y + get_id(type p).graph + mouse.x + scroll[1].camera + timer[2];
        write_int(0, 0, 0, 0, &g[1]);
        h = add(1, 2) + count();
        frame;
    }
    exit(0);
}
