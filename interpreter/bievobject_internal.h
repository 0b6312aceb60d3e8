#pragma once

struct BiSymbol;
struct ObjectRef;

// A form variable without an instance gets one from its class's creation
// procedure (the reference's own class when it has one), with the variable
// as the place of the result; 361 when the class is not a BASIC form.
void LoadForm(ObjectRef** variable, BiSymbol* formClass);

// Registers the handlers of the object instructions with the evaluation loop.
void InstallObjectInstructions();
// Those of Load (12) and Unload (13).
void InstallLoadInstructions();
