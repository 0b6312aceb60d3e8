#pragma once

class ZynType;

// Makes the built-in types into their slots (each with no reference yet).
void ZynMakeBuiltInTypes(ZynType* slots[]);
