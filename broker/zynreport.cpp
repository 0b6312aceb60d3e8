// The broker's reports in its log: exceptions and failed conversions, with
// the display names they use.
#include <string>
#include <vector>

#include "broker/zynbase.h"
#include "broker/zynclass.h"
#include "broker/zynexception.h"
#include "broker/zynobjectref.h"
#include "broker/zynsequence.h"
#include "foundation/zulog.h"

namespace {

constexpr uint32_t kMethodFlag = 0x10;

struct CodeText {
  uint16_t code;
  const char* text;
};

// Searched from the top for an exact code, so the gaps between the numbers need no entries.
constexpr CodeText kCodeTexts[] = {
    {0, "User defined exception"},
    {2, "System defined exception"},
    {3, "Object system internal error"},
    {10, "Out of memory"},
    {11, "Out of resources"},
    {12, "Error while attempting to free memory"},
    {13, "Object system implementation limit exceeded"},
    {20, "Transient error"},
    {21, "Communications failed"},
    {22, "No response was received within the timeout limit"},
    {23, "Method invocations were received in the wrong order"},
    {24, "Object system marshalling error"},
    {25, "Object system (remote) initialization failed"},
    {26, "The object system detected a (remote) error"},
    {30, "No interface was available"},
    {40, "The object does not exist (or no longer exists)"},
    {41, "The object was invalid"},
    {50, "The method does not exist"},
    {51, "The method was invalid"},
    {60, "A required parameter was not specified"},
    {61, "An invalid parameter was passed"},
    {62, "A parameter could not be converted"},
    {64, "A parameter is outside the expected range"},
    {65, "The number of parameters passed was incorrect"},
    {70, "An error occurred while accessing type repository"},
    {71, "A required class or type definition was not found"},
    {72, "A class or type definition was invalid"},
    {73, "A type definition was invalid"},
    {80, "Required context information was not provided"},
    {81, "Context information was invalid"},
    {90, "A persistant storage error occurred"},
    {91, "The persistent store could not be openned"},
    {92, "The persistent store could not be read"},
    {93, "The persistent store could not be written"},
    {94, "Changes could not be applied to the persistent store"},
    {100, "No permission for attempted operation"},
};

// A missing name and an empty one both give the placeholder, so callers can join the result
// without a check.
std::string NameText(const ZynBase* object) {
  const ZuAtom* name = object->Name();
  return name && name->Text() && name->Text()[0] ? name->Text() : "<unspecified>";
}

bool IsContainer(const ZynBase* object) { return object->IsAdapter() || object->IsView(); }

const char* ConversionText(int32_t kind) {
  switch (kind) {
    case 1: return "Source and target param types were incompatible:";
    case 2: return "Source param value exceeds the limits for target:";
    case 3: return "Memory could not be allocated for target param:";
    case 4: return "Target view could not be build for source object:";
    case 5: return "Dimensions or bounds of source and target params do not match:";
    default: return "Type conversion from source to target param failed:";
  }
}

// Direction 1 points from the first argument to the second, 0 points back, and any other value is
// shown as both ways.
const char* Arrow(int32_t direction) {
  return direction == 1 ? " ==> " : direction == 0 ? " <== " : " <==> ";
}

}  // namespace

// The table is tried before the ranges. For example, 62 has its own text, 700 falls into the cross
// system range, 1500 into the system specific one, and 250 matches nothing and gives the unknown
// text.
const char* ZynExceptionText(uint16_t code) {
  for (const CodeText& entry : kCodeTexts)
    if (entry.code == code) return entry.text;
  if (code >= 500 && code <= 999) return "A cross object system conversion error occurred";
  if (code >= 1000 && code <= 1999) return "An object system specific error occurred";
  if (code >= 2000) return "A semantic conversion error occurred";
  return "Unknown exception";
}

std::string ZynArgumentDesignation(int32_t index) {
  // -1 and 254 both mean the return value, while 255 and anything below -1 mean no argument. Other
  // indexes are printed unshifted, so 0 becomes "argument 0".
  if (index == -1 || index == 254) return "return";
  if (index < -1 || index == 255) return "<none>";
  return "argument " + std::to_string(index);
}

// Puts the names of the enclosing adapters and views in front, outermost first. An object Foo in
// view V of adapter A becomes "::A::V::Foo"; one that is no container and lies in none keeps its
// bare name.
std::string ZynDisplayName(ZynBase* object) {
  if (!object) return "<unknown>";
  std::string text = NameText(object);
  bool container = IsContainer(object);
  // The walk stops at the first parent that is neither adapter nor view, so containers further up
  // do not appear.
  for (ZynBase* above = object->Parent(); above && IsContainer(above); above = above->Parent()) {
    text = NameText(above) + "::" + text;
    container = true;
  }
  return container ? "::" + text : text;
}

// A method is shown as its class, a space and its name; any other function, or a method with no
// class found, gets the plain display name.
std::string ZynFunctionDisplayName(ZynBase* function) {
  if (!function) return "<unknown>";
  if (function->Flags() & kMethodFlag) {
    ZynBase* owner = function->Parent();
    // The class may be the direct parent or one level above it, so one step further up is tried.
    // The mask compares only the upper four bits of the low byte, the kind's group.
    if (owner && (owner->Kind() & 0xF0) != ZynKindClass) owner = owner->Parent();
    if (owner && (owner->Kind() & 0xF0) == ZynKindClass)
      return ZynDisplayName(owner) + " " + NameText(function);
  }
  return ZynDisplayName(function);
}

// Describes a type in a declaration-like form, calling itself for elements and referenced types,
// so a reference to a pointer to T reads "T*&".
std::string ZynTypeText(ZynBase* object) {
  if (!object) return "<unknown>";
  // Objects that are not types have no type code, so this test must come before the cast below.
  if (!object->IsA(ZynType::ClassDescriptor())) return ZynDisplayName(object);
  auto* type = static_cast<ZynType*>(object);
  const std::string name = ZynDisplayName(type);
  switch (type->Code()) {
    case ZynTypeEnumeration: return "enum " + name;
    case ZynTypeUnion: return "union " + name;
    case ZynTypeSequence: {
      auto* sequence = static_cast<ZynSequence*>(type);
      const std::string element = ZynTypeText(sequence->Element());
      if (sequence->HasTypeFlags(ZynTypeFixedBounds)) {
        // A fixed shape belongs to the type itself, so it can be asked for without a value.
        const int32_t dims = sequence->DimensionCount(nullptr);
        std::vector<int32_t> extents(static_cast<size_t>(dims)), lowers(static_cast<size_t>(dims));
        sequence->Bounds(nullptr, extents.data(), lowers.data());
        std::string text = element;
        // Each dimension is shown with inclusive limits: lower bound 1 and extent 10 give
        // "[1..10]". The sum is done in 64 bits so that a high lower bound does not overflow.
        for (int32_t d = 0; d < dims; ++d)
          text += "[" + std::to_string(lowers[d]) + ".." +
                  std::to_string(int64_t{lowers[d]} + extents[d] - 1) + "]";
        return text;
      }
      // Without fixed bounds the return value is the maximum, and 0 leaves it out: "sequence<T>"
      // as against "sequence<T, 16>".
      const int32_t bound = sequence->Bounds(nullptr, nullptr, nullptr);
      return "sequence<" + element + (bound ? ", " + std::to_string(bound) + ">" : ">");
    }
    case ZynTypeObjectRef:
      return "ObjectRef " + ZynDisplayName(static_cast<ZynObjectRef*>(type)->Class());
    case ZynTypeReference: return ZynTypeText(type->Referenced()) + "&";
    case ZynTypePointer: return ZynTypeText(type->Referenced()) + "*";
    case ZynTypeFunctionPtr: return "funcptr " + name;
    case ZynTypeStruct: return "struct " + name;
    case ZynTypeOpaque: return "opaque " + name;
    default: return name;
  }
}

void ZynReportException(uint32_t level, ZynBase* function, ZynException* exception) {
  // The level is tested first, so no texts are built for a report the log would drop.
  if (!exception || (ZuLogLevelMask() & level) == 0) return;
  ZuLogEnterHook();
  ZuLog(level, "%s raised the following exception:", ZynFunctionDisplayName(function).c_str());
  // The three outputs of Query are not wanted here; its return value alone is the exception code.
  const char* codeText = ZynExceptionText(exception->Query(nullptr, nullptr, nullptr));
  if (codeText[0]) ZuLog(level, "    %s", codeText);
  if (ZynDescription* description = exception->Description()) {
    std::string text = description->Text();
    if (!text.empty()) ZuLog(level, "    Description: %s", text.c_str());
  }
  ZuString source = exception->Source();
  if (!source.IsEmpty()) ZuLog(level, "    Source: %s", source.Text());
  const uint32_t minor = exception->SystemCode();
  // Printed signed and in hex because system codes are often quoted either way: 0x80070005 appears
  // as -2147024891 as well.
  ZuLog(level, "    Minor Code: %d (0x%x)", static_cast<int32_t>(minor), minor);
  if (ZynBase* cause = exception->Cause()) {
    std::string unique = "<none>";
    if (cause->IsA(ZynToplevel::ClassDescriptor())) {
      ZuWString external = static_cast<ZynToplevel*>(cause)->ExternalName();
      if (!external.IsEmpty()) unique = ZuString(external.Text()).Text();
    }
    ZuLog(level, "    Cause: %s (Unique ID %s)", ZynDisplayName(cause).c_str(), unique.c_str());
    // Cause hands over a reference, which is given back only after the name has been printed.
    cause->Release();
  }
  ZuLogLeaveHook();
}

// Writes the reason, then the two argument positions, then the two types, with the same arrow
// between both pairs so that the lines can be read together.
void ZynReportConversionFailure(int32_t kind, ZynBase* firstType, int32_t firstIndex,
                                ZynBase* secondType, int32_t secondIndex, int32_t direction) {
  if ((ZuLogLevelMask() & ZU_LOG_ERROR) == 0) return;
  ZuLogEnterHook();
  ZuLog(ZU_LOG_ERROR, "%s", ConversionText(kind));
  ZuLog(ZU_LOG_ERROR, "    %s%s%s", ZynArgumentDesignation(firstIndex).c_str(), Arrow(direction),
        ZynArgumentDesignation(secondIndex).c_str());
  ZuLog(ZU_LOG_ERROR, "    %s%s%s", ZynTypeText(firstType).c_str(), Arrow(direction),
        ZynTypeText(secondType).c_str());
  // The direction also tells the moment: 1 is a conversion on the way into the call, 0 one on the
  // way back. Other directions get no such line.
  if (direction == 1) ZuLog(ZU_LOG_ERROR, "    (Error occurred before call to foreign method)");
  if (direction == 0) ZuLog(ZU_LOG_ERROR, "    (Error occurred after call to foreign method)");
  ZuLogLeaveHook();
}
