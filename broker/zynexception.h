#pragma once
#include <cstdint>
#include <string>

#include "foundation/zustring.h"

class ZynBase;

// The exception codes the broker itself raises.
inline constexpr uint16_t ZynExceptionInvalidObject = 41;
inline constexpr uint16_t ZynExceptionNoMethod = 50;
inline constexpr uint16_t ZynExceptionInvalidParameter = 61;
inline constexpr uint16_t ZynExceptionParameterCount = 65;
inline constexpr uint16_t ZynExceptionConversion = 500;  // + the conversion failure kind

// What an object system says about an exception, by its text.
class ZynDescription {
public:
  virtual ~ZynDescription() = default;
  virtual std::string Text() = 0;
};

// The failure of a broker call: a code, the argument it concerns, and what
// an object system adds (its own code, a source, a description, a cause).
// Whoever receives it owns it and deletes it.
class ZynException {
public:
  // A new exception, every other field empty; none when memory runs out.
  static ZynException* Create(uint16_t code, int32_t argument, int32_t flag, uint32_t completion);
  // Deletes the description and releases the cause.
  virtual ~ZynException();

  // The code; the flag, completion word and argument index where asked.
  virtual uint16_t Query(int32_t* flag, uint32_t* completion, int32_t* argument);
  virtual uint32_t SystemCode() { return systemCode_; }
  virtual ZuString Source() { return source_; }
  // The cause with a new use reference, or none.
  virtual ZynBase* Cause();
  virtual ZynDescription* Description() { return description_; }

  void SetSystemCode(uint32_t code) { systemCode_ = code; }
  void SetSource(const ZuString& source) { source_ = source; }
  // Takes over the description.
  void SetDescription(ZynDescription* description);
  // Takes a use reference on the cause.
  void SetCause(ZynBase* cause);

private:
  ZynException(uint16_t code, int32_t argument, int32_t flag, uint32_t completion)
      : code_(code), argument_(argument), flag_(flag), completion_(completion) {}

  uint16_t code_;
  int32_t argument_;
  int32_t flag_;
  uint32_t completion_;
  ZynBase* cause_ = nullptr;
  uint32_t systemCode_ = 0;
  ZuString source_;
  ZynDescription* description_ = nullptr;
};

// The text printed for an exception code.
const char* ZynExceptionText(uint16_t code);
// "return" for -1 and 254, "<none>" below -1 and for 255, else "argument N".
std::string ZynArgumentDesignation(int32_t index);
// The object's name behind the names of the adapters and views above it,
// as "::A::F"; "<unknown>" for none.
std::string ZynDisplayName(ZynBase* object);
// A method as "class name"; any other function as its display name.
std::string ZynFunctionDisplayName(ZynBase* function);
// The text of a type in the reports; the type model names its own forms.
std::string ZynTypeText(ZynBase* type);

// Writes the exception to the broker log at the level, when the level is
// in the log mask.
void ZynReportException(uint32_t level, ZynBase* function, ZynException* exception);
// Writes a failed conversion of a value to the broker log (level ERROR).
// Direction 1 before the call, 0 after it, -1 neither.
void ZynReportConversionFailure(int32_t kind, ZynBase* firstType, int32_t firstIndex,
                                ZynBase* secondType, int32_t secondIndex, int32_t direction);
