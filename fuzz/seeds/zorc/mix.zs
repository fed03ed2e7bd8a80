global r[10];
global total;
const N = 5;
function sq(a) { return a * a; }
process kid(x, n) { private k = 3; total += n * k; frame; total += 1000; }
process main() {
    private i, m;
    for (i = 0; i < N; i++) r[i] = sq(i);
    r[5] = -7 % 3; r[6] = 7 / 0; r[7] = 1 << 33;
    m = 10; m %= -3; r[8] = m;
    switch (r[2]) { case 1: r[9] = 1; case 3, 4: r[9] = 2; case 5..9: r[9] = 3; default: r[9] = 4; }
    kid(1, 2);
    frame;
    exit(0);
}
