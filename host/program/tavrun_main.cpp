/*
 * Passes the command line through; the host's status becomes the process's.
 */
#include "host/tavrun.h"

int main(int argc, char** argv) { return RunTavrun(argc, argv); }
