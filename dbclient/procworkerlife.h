#pragma once

// How a worker of the procedure server ends with its server: it never
// outlives it, nor does what its procedures started.

// Has the kernel kill the worker when the server that started it (the
// peer of its control channel) ends; false when the server ended before
// this took hold: the worker then ends at once. A guard process in the
// worker's process group, which holds no descriptor of the worker's,
// kills the whole group once the worker ended, however it ended: a
// program that a procedure started ends with its worker unless it left
// the group (setsid). Call it first, before anything is loaded.
bool TieWorkerToServer(int control);
