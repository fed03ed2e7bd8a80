// Many processes doing arithmetic: 500 processes, each 2000 frames; every frame a process
// runs 10 steps of a linear congruential generator and folds each value into its own sum
// (acc = acc * 31 + (seed ^ k)). A process that ends adds its sum to total; the main
// process waits until all have ended and exits with the total's low byte.
global total, done;

process worker(seed) {
    private acc, k, f;
    for (f = 0; f < 2000; f++) {
        for (k = 0; k < 10; k++) {
            seed = seed * 1664525 + 1013904223;
            acc = acc * 31 + (seed ^ k);
        }
        frame;
    }
    total += acc;
    done++;
}

process main() {
    private n;
    for (n = 0; n < 500; n++) worker(n);
    while (done < 500) frame;
    exit(total);
}
