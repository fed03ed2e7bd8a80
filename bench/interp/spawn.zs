// Process creation and return: 10000000 times the main process creates a process with one
// argument; the process adds it to total and ends. The exit status is the total's low byte.
global total;

process child(v) {
    total += v;
}

process main() {
    private i;
    for (i = 0; i < 10000000; i++) child(i);
    exit(total);
}
