/*
 * Runs the program, then ends it through zor_exit with zor_main's status.
 */
#include "errors.h"
#include "startup.h"

int main(int argc, char** argv) { zor_exit(zor_main(argc, argv)); }
