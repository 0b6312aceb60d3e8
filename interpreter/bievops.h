#pragma once

// Registers the handlers of the operator, comparison and conversion
// instructions with the evaluation loop.
void InstallOperatorInstructions();
