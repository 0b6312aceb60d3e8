#pragma once
#include <cstdint>

// The call kinds of a general call's target (its first target word), as
// the compiler writes them and the evaluator and the load check read them.
inline constexpr int32_t kCallProcedure = 0;          // a registry procedure bound at load
inline constexpr int32_t kCallBuiltIn = 1;            // a built-in slot
inline constexpr int32_t kCallDeclared = 2;           // a Declare'd routine
inline constexpr int32_t kCallMember = 3;             // a member of the object on top
inline constexpr int32_t kCallClass = 4;              // a class named as a procedure
inline constexpr int32_t kCallDefaultAssignment = 5;  // the default member assigned

// The argument type word of a whole array passed in a general call: the
// cell holds the address of the array's descriptor.
inline constexpr int32_t kArrayDescriptorArgument = 23;

// The argument type word of an argument left out of a general call: the
// cell holds a Long 0 in its place, which the callee takes as no value.
inline constexpr int32_t kOmittedArgument = 0;

// The words of a general call's target: its call kind, and the second
// word, which a built-in target's slot is. 0 for a word that is no call
// kind.
int32_t CallTargetWordCount(int32_t kind, int32_t second);
