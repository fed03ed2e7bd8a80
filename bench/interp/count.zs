// Counting loop: the sum of 1 .. 50000000 in a for loop over locals; the exit status is
// its low byte.
process main() {
    private i, sum;
    for (i = 1; i <= 50000000; i++) sum += i;
    exit(sum);
}
