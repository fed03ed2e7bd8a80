// An array: 250 passes over a global array of 100000 words; each pass fills a[j] = j ^ pass,
// then adds every element to sum. The exit status is sum's low byte.
global a[100000];

process main() {
    private pass, j, sum;
    for (pass = 0; pass < 250; pass++) {
        for (j = 0; j < 100000; j++) a[j] = j ^ pass;
        for (j = 0; j < 100000; j++) sum += a[j];
    }
    exit(sum);
}
