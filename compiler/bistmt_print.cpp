#include "compiler/bigen.h"
#include "compiler/biscan.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/biclassmember.h"
#include "symbols/biresolve.h"
#include "symbols/builtin_slots.h"

// Print, Print # and Write #: the items become a list of codes and values
// (1 a value, 0 the next zone, 2 Spc, 3 Tab, 4 the line end; for Write #
// each value's type code), counted in front.

using namespace stmt_internal;

namespace {

// A number printed as text: a leading blank for its sign.
constexpr int32_t kSignedNumberFormat = -10;

enum PrintCode : int16_t {
  kNextZone = 0,
  kValue = 1,
  kSpc = 2,
  kTab = 3,
  kLineEnd = 4,
};

constexpr uint32_t kSeparatorMarks = kNodePrintComma | kNodePrintSemicolon;

ParseNode* Code(int32_t code, const BiSourcePosition& position) {
  return NewIntegerConstant(static_cast<int16_t>(code), &position);
}

// The routine that prints through the object, or without one the
// program's Print procedure.
BiSymbol* PrintMethod(ParseNode* object, TokenRecord* keyword) {
  if (!object) {
    BiSymbol* print = ResolveProcedure("Print", nullptr);
    constexpr uint32_t kNeeded = kFlagVariadic | kFlagExternal;
    if (!print || print->kind != kSymbolNative || (print->flags & kNeeded) != kNeeded)
      ErrorAtToken(keyword, kObjectRequired);
    return print;
  }
  if (object->type != kTypeObject) ErrorAtToken(keyword, kObjectRequired);
  BiSymbol* classSymbol = ClassOfValue(expr_internal::ValueSymbolOf(object));
  BiSymbol* method = classSymbol ? FindMemberThroughDefault(classSymbol, "Print", true, nullptr)
                                 : nullptr;
  if (!method) ErrorAtToken(keyword, kPropertyNotAvailable, "Print");
  return method;
}

// A printed value: a String as it is, an Object through a Variant, and
// for Print a Variant or a number as the text that Print shows.
ParseNode* PrintValue(ParseNode* item, bool isWrite) {
  const BiSourcePosition position = item->position;
  const uint32_t marks = item->flags & kSeparatorMarks;
  if (item->type == kTypeObject)
    item = CoerceNode(kTypeString, CoerceNode(kTypeVariant, item, false), false);
  if (item->type == kTypeString) return item;
  if (item->type != kTypeVariant && !IsNumericType(item->type))
    ErrorAtNode(item, kNumericOrStringExpected);
  if (isWrite) return item;
  ParseNode* text;
  if (item->type == kTypeVariant) {
    text = NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::PrintItemText),
                                         kTypeString, &position, {item});
  } else {
    ParseNode* number = NewNode(kNodeConversion, &position, 1, {item});
    number->type = kTypeString;
    number->value.longValue = kSignedNumberFormat;
    text = NewBuiltInCall(static_cast<int32_t>(BuiltInSlot::PrintNumberText),
                                         kTypeString, &position, {number});
  }
  text->flags |= marks;
  return text;
}

// The Write # item with its type code in front.
void AddWriteItem(std::vector<ParseNode*>& list, ParseNode* item) {
  const BiSourcePosition position = item->position;
  if (item->type == kTypeString && IsFixedLengthReference(item)) {
    list.push_back(Code(kTypeFixedString, position));
    list.push_back(Code(FixedLengthOfValue(item), position));
  } else {
    item = PrintValue(item, true);
    list.push_back(Code(item->type, position));
  }
  list.push_back(item);
}

// The Print list: codes and values; false when the items end in a
// separator, so that no line end follows.
bool AddPrintItems(std::vector<ParseNode*>& list, const std::vector<ParseNode*>& items) {
  bool endsInSeparator = false;
  for (ParseNode* item : items) {
    endsInSeparator = false;
    if (item->kind == kNodeMissingArgument && (item->flags & kSeparatorMarks)) {
      if (item->flags & kNodePrintComma) list.push_back(Code(kNextZone, item->position));
      FreeNode(item, true);
      endsInSeparator = true;
    } else if (item->flags & (kNodePrintTab | kNodePrintSpc)) {
      list.push_back(Code((item->flags & kNodePrintTab) ? kTab : kSpc, item->position));
      list.push_back(item);
    } else {
      const BiSourcePosition position = item->position;
      item = PrintValue(item, false);
      list.push_back(Code(kValue, position));
      list.push_back(item);
    }
  }
  return !endsInSeparator;
}

// A general call of the Print method: the count and the list, Strings as
// NUL-terminated text, and the object's instance when one was written.
ParseNode* MethodCall(BiSymbol* method, ParseNode* object, std::vector<ParseNode*>& arguments,
                      const BiSourcePosition& position) {
  for (ParseNode*& argument : arguments)
    if (argument->type == kTypeString) argument = CoerceNode(kTypeCString, argument, false);
  const uint32_t count = static_cast<uint32_t>(arguments.size()) + (object ? 1 : 0);
  ParseNode* call = NewNode(kOpGeneralCall, &position, count);
  uint32_t child = 0;
  for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
    call->children[child++] = *argument;
  if (object) call->children[child] = BuildInstanceAccess(object, method, &position);
  call->symbol = method;
  call->type = kTypeNone;
  call->flags |= kNodeLateBound | kNodeNulTerminated;
  if (method->kind == kSymbolNative) SetCallNativeEntry(call, method->kindWords.native.entry);
  return call;
}

}  // namespace

ParseNode* BuildPrint(ParseNode* object, TokenRecord* keyword, bool toFile, ParseNode* fileNumber,
                      ParseNode* items) {
  ScannerShared.printStatement = false;
  const BiSourcePosition& position = keyword->position;
  const bool isWrite = keyword->code == kTokenWrite;
  BiSymbol* method = toFile ? nullptr : PrintMethod(object, keyword);
  if (toFile) fileNumber = NumericOperand(fileNumber, kTypeInteger);
  std::vector<ParseNode*> list;
  if (isWrite) {
    for (ParseNode* item : TakeChain(items)) AddWriteItem(list, item);
  } else if (AddPrintItems(list, TakeChain(items))) {
    list.push_back(Code(kLineEnd, position));
  }
  std::vector<ParseNode*> arguments;
  if (toFile) arguments.push_back(fileNumber);
  arguments.push_back(Code(static_cast<int32_t>(list.size()), position));
  arguments.insert(arguments.end(), list.begin(), list.end());
  if (!toFile) {
    if (arguments.size() + (object ? 1 : 0) > kMostGeneralCallValues)
      ErrorAtToken(keyword, kTooManyArguments);
    return MethodCall(method, object, arguments, position);
  }
  const BuiltInSlot slot = isWrite ? BuiltInSlot::Write : BuiltInSlot::Print;
  return NewRoutineCall(static_cast<int32_t>(slot), position, arguments);
}
