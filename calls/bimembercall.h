#pragma once
#include <cstdint>

#include "interpreter/bievservices.h"

// The general call of a member on an object (kind 3) and of the assignment
// to an object's default property (kind 5), pc after the kind word. The
// object is in the top of the n argument cells. A member that a BASIC
// procedure implements is left for the evaluation loop to enter: the
// arguments are prepared in place and the procedure and the expected
// result type go to *entry. A data member is read or assigned here.
// A member of an object of a registry class is called through the
// registry (instruction: the call's opcode word, which keys its plan).
// Returns the pc after the operands.
int32_t* CallObjectMember(ThreadState* state, const int32_t* instruction, int32_t* pc,
                          ValueCell** top, int32_t n, int32_t kind, GeneralCallEntry* entry);
