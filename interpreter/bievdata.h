#pragma once

// Registers the handlers of the variable, constant, address and in-place
// arithmetic instructions with the evaluation loop.
void InstallDataInstructions();
