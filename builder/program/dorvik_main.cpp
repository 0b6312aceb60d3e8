/*
 * Hands the command line to RunDorvik and exits with its status.
 */
#include "builder/dorvik.h"

int main(int argc, char** argv) { return RunDorvik(argc, argv); }
