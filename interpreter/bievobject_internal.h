#pragma once

// Registers the handlers of the object instructions with the evaluation loop.
void InstallObjectInstructions();
