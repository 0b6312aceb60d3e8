#pragma once
#include <cstdint>

class ZynBroker;
class ZynVector;

// Builds the adapter "Calc" of the object system and adds it to the broker
// and to the registration's vector.
void RegisterCalcAdapter(ZynBroker* broker, ZynVector* registered, uint16_t system);
