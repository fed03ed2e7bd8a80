// A family of processes.
//
// The main process starts three workers with different priorities. Every frame each
// worker adds its step to its own counter and to a shared total, in priority order; the
// middle one leaves after two seconds of game time. The main process runs first in every
// frame and restarts the record of the order in which the workers ran. After four seconds
// the main process ends the game with exit(0).
//
// Build:  zorc examples/family.zs        (writes examples/family.zx)
// Run:    zor32run --headless --fixed-clock --frames 100 examples/family.zx

global total;       // sum of every worker's steps
global order[3];    // which worker ran first, second, third in the last frame
global turn;        // position in order[] during the current frame
global counts[3];   // per worker: frames it has run

// worker(number, step, priority, lifetime): worker `number` adds `step` every frame and
// leaves once timer[1] reaches `lifetime` hundredths of a second (0: it stays for ever).
process worker(number, step, priority, lifetime) {
    loop {
        total += step;
        counts[number]++;
        order[turn++] = number;
        if (lifetime != 0 && timer[1] >= lifetime) return;
        frame;
    }
}

process main() {
    priority = 50;                     // the main process runs first in every frame
    worker(0, 1, 1, 0);
    worker(1, 10, 3, 200);
    worker(2, 100, 2, 0);
    timer[1] = 0;
    loop {
        turn = 0;                      // a new frame: start filling order[] again
        if (timer[1] >= 400) exit(0);
        frame;
    }
}
