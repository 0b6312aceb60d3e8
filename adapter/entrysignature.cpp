/*
 * Turns a procedure's parameter symbols into a fixed-size record of count, String flags and
 * readable type names. FillEntrySignature walks the sibling list once and asks TypeName for each
 * name, which needs the symbol itself only to describe an array's elements.
 */
#include "adapter/entrysignature.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "symbols/bisym.h"
#include "values/typecodes.h"

namespace {

// The text stops growing once it reaches this many characters.
constexpr size_t kSignatureTextLimit = 246;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Whether the user Type's members are all Strings: its elements then
// travel as fixed-length strings of the Type's size.
bool IsStringRecord(const BiSymbol* type) {
  // A Type without members does not count as a string record.
  if (type == nullptr || type->typeCode != kTypeUserType) return false;
  const BiSymbol* member = type->kindWords.type.typeMembers;
  if (member == nullptr) return false;
  for (; member != nullptr; member = member->sibling) {
    if (member->typeCode != kTypeString && member->typeCode != kTypeFixedString) return false;
  }
  return true;
}

std::string ArrayName(const BiSymbol* parameter) {
  const BiSymbol* element = parameter != nullptr ? parameter->typeSymbol : nullptr;
  // Without a named element type the text is the bare word with a trailing space.
  if (element == nullptr || element->name == nullptr) return "Array ";
  // A string record of size 20 gives "Array(string*20)"; any other element gives its own name in
  // lower case.
  std::string name = IsStringRecord(element) ? "string*" + std::to_string(element->size)
                                             : std::string(element->name);
  return "Array(" + Lower(name) + ")";
}

std::string TypeName(int32_t typeCode, const BiSymbol* parameter) {
  switch (typeCode) {
    case kTypeVariant: return "variant";
    case 2: return "char";
    case kTypeInteger:
    case kTypeInt32: return "integer";
    case kTypeLong: return "long";
    case kTypeSingle: return "float";
    case kTypeDouble: return "double";
    case kTypeCurrency: return "currency";
    case 11: return "extended";
    case kTypeAddress: return "address";
    case kTypeString:
    case kTypeFixedString: return "string";
    case kTypeCString: return "cstring";
    case kTypeUserType: return "UserType";
    case kTypeObject: return "Object";
    case kTypeArray: return ArrayName(parameter);
    default: return "?";
  }
}

}  // namespace

bool FillEntrySignature(const BiSymbol* procedure, EntrySignature* signature) {
  // The count is checked before the first write, so a refused record stays as it was.
  int32_t count = static_cast<int32_t>(procedure->kindWords.procedure.parameterCount);
  if (count > kSignatureMaxParameters) return false;
  signature->parameterCount = count;
  std::string text;
  const BiSymbol* parameter = procedure->kindWords.procedure.parameters;
  for (int32_t i = 0; i < count; ++i) {
    int32_t typeCode = parameter != nullptr ? parameter->typeCode : kTypeNone;
    // Only a variable-length String sets the flag; a fixed-length one gets '0' although its name
    // is also "string".
    signature->stringFlags[i] = typeCode == kTypeString ? '1' : '0';
    std::string name = TypeName(typeCode, parameter);
    if (i + 1 < count) name += ", ";
    // A name goes in whole or not at all, and the strict comparison leaves room for the final
    // null: at 240 characters, a 20-character name is left out.
    if (text.size() < kSignatureTextLimit && text.size() + name.size() < kSignatureTextSize)
      text += name;
    if (parameter != nullptr) parameter = parameter->sibling;
  }
  std::memcpy(signature->text, text.c_str(), text.size() + 1);
  return true;
}
