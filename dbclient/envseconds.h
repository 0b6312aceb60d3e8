#pragma once
#include <optional>
#include <string>

// A number of seconds that an environment variable sets, in a range: the
// client's waits (TQ5CALLWAIT, TQ5DBWAIT) read and refuse theirs alike.
struct SecondsVariable {
  const char* name;
  long lowest;
  long highest;
  long fallback;  // when the variable is not set, or empty
};

// The variable's seconds: its value when it is a whole number in the
// range, the fallback when it is not set; nothing for any other value,
// which its user refuses with SecondsRefusal.
std::optional<long> EnvironmentSeconds(const SecondsVariable& variable);

// The refusal of a value outside the range: "TQ5DBWAIT must be 0 to 3600
// seconds".
std::string SecondsRefusal(const SecondsVariable& variable);
