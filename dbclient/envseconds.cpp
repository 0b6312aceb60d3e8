/*
 * Reads a number of seconds from an environment variable and words the refusal for a value that
 * does not fit.
 */
#include "dbclient/envseconds.h"

#include <cstdlib>
#include <cstring>

std::optional<long> EnvironmentSeconds(const SecondsVariable& variable) {
  const char* text = std::getenv(variable.name);
  if (text == nullptr || *text == '\0') return variable.fallback;
  // Digits only, and few enough that the number cannot overflow.
  const size_t length = std::strlen(text);
  // The largest text let through, 999999999, fits even a 32-bit long; a sign, a blank or a point,
  // as in "1.5", is refused.
  if (length > 9 || std::strspn(text, "0123456789") != length) return std::nullopt;
  const long seconds = std::atol(text);
  if (seconds < variable.lowest || seconds > variable.highest) return std::nullopt;
  return seconds;
}

std::string SecondsRefusal(const SecondsVariable& variable) {
  return std::string(variable.name) + " must be " + std::to_string(variable.lowest) + " to " +
         std::to_string(variable.highest) + " seconds";
}
