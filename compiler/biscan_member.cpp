#include <string>

#include "compiler/biscan.h"
#include "compiler/biscan_internal.h"
#include "compiler/bitree.h"
#include "symbols/biclass.h"
#include "symbols/biclassmember.h"
#include "symbols/biclasswalk.h"
#include "symbols/bimodulename.h"
#include "symbols/bipredef.h"
#include "symbols/biprocdecl.h"
#include "symbols/biresolveclass.h"
#include "symbols/bisym.h"
#include "symbols/bisym_table.h"
#include "symbols/opcodes.h"
#include "symbols/zwbi_options.h"
#include "values/bistringvalue.h"

namespace scan_internal {

namespace {

// The type symbol of an array's elements (arrays of arrays followed down).
const BiSymbol* ElementType(const BiSymbol* array) {
  const BiSymbol* element = array->typeSymbol;
  ClassWalk walk;
  while (element != nullptr && element->typeCode == kTypeArray && walk.Enter(element))
    element = element->typeSymbol;
  return element;
}

BiSymbol* FindTypeMember(const BiSymbol* type, const char* name) {
  if (type == nullptr) return nullptr;
  for (BiSymbol* member = type->kindWords.type.typeMembers; member; member = member->sibling)
    if (NamesEqual(member->name, name)) return member;
  return nullptr;
}

bool IsStatementMethod(const BiSymbol* member) {
  return member != nullptr && (member->flags & kFlagStatementMethod);
}

bool IsDrawingWord(const char* name) {
  for (const char* word : {"Print", "Circle", "Line", "PSet", "Scale"})
    if (NamesEqual(name, word)) return true;
  return false;
}

// A control of a form: a variable of the form class's module, a predefined
// name other than the drawing words looked for in brackets.
BiSymbol* FindFormControl(const BiSymbol* form, const char* name) {
  BiSymbol* module = form != nullptr ? form->module : nullptr;
  if (module == nullptr) return nullptr;
  if (!IsDrawingWord(name) && IsPredefinedName(name))
    return FindModuleVariable(("[" + std::string(name) + "]").c_str(), nullptr, module);
  return FindModuleVariable(name, nullptr, module);
}

// One parameter of a property's accessor list.
bool IsVariantParameter(const BiSymbol* parameter) {
  return parameter != nullptr && parameter->typeCode == kTypeVariant;
}

// A collection-like default: a property with one Variant parameter (its
// Get) or with two whose first is a Variant (its Let or Set).
bool TakesNameArgument(const BiSymbol* member) {
  if (member == nullptr || member->kind != kSymbolProperty) return false;
  const PropertyWords& words = member->kindWords.property;
  return (words.parameterCount == 1 || words.parameterCount == 2) &&
         IsVariantParameter(words.parameters);
}

// After "!": the class's default member when it is an Object whose own
// default takes the member name as its argument.
BiSymbol* BangDefault(BiSymbol* classSymbol) {
  BiSymbol* member = FindDefaultMember(classSymbol, true);
  if (member == nullptr || member->typeCode != kTypeObject) return nullptr;
  return TakesNameArgument(FindDefaultMember(ClassOfValue(member), true)) ? member : nullptr;
}

// The name after "!" is passed to the default member as a String constant.
void AttachNameArgument(TokenRecord* token) {
  ParseNode* node = NewNode(kOpConstantString, &token->position, 0);
  node->type = kTypeString;
  node->value.string = CopyString(Text(), TextLength());
  node->next = token->nodeList;
  token->nodeList = node;
  token->flags |= kTokenFlagBangMember;
}

// Members that stand for drawing statements, from the classes "Drawable"
// and "Form".
BiSymbol* FindDrawingMember(const BiSymbol* classSymbol, const char* name) {
  BiSymbol* member = nullptr;
  if (IsComponentClass(classSymbol))
    member = FindMember(GetClassByName("Drawable", false, false), name, true, false, nullptr);
  if (!IsStatementMethod(member) && (IsComponentClass(classSymbol) || IsFormClass(classSymbol)))
    member = FindMember(GetClassByName("Form", false, false), name, true, false, nullptr);
  return IsStatementMethod(member) ? member : nullptr;
}

BiSymbol* FindObjectMember(TokenRecord* token, BiSymbol* classSymbol, bool formValue) {
  const char* name = Text();
  BiSymbol* control = formValue ? FindFormControl(classSymbol, name) : nullptr;
  BiSymbol* member = nullptr;
  if (Flags.afterBang && (member = BangDefault(classSymbol)) != nullptr) {
    AttachNameArgument(token);
    return member;
  }
  member = FindMemberThroughDefault(classSymbol, name, true, nullptr);
  if (member == nullptr) member = FindDrawingMember(classSymbol, name);
  if (member == nullptr) member = control;
  // A member the class does not know is bound late, at run time; one
  // declared so before is used again. The plain Object type shares one
  // class for its late-bound members.
  if (member == nullptr && !GetOptionTypeCheckingStatic()) {
    member = classSymbol == nullptr || IsObjectType(classSymbol)
                 ? DeclareLateBoundMember(name)
                 : DeclareLateBoundMethod(classSymbol, name);
  }
  if (member != nullptr && (member->flags & kFlagDeclaredOnly) && PeekNonBlank() == '.') {
    BiSymbol* resultClass = ScannerActions.lateBoundResultClass
                                ? ScannerActions.lateBoundResultClass(token->position)
                                : nullptr;
    member->typeCode = kTypeObject;
    member->typeSymbol = resultClass ? resultClass : PredefinedTypeSymbol(kTypeObject);
  }
  return member;
}

// Whether a "(" after the member opens its arguments or indexes.
bool TakesParen(const BiSymbol* member, bool afterVariant) {
  if (afterVariant) return true;
  if (member == nullptr) return false;
  switch (member->kind) {
    case kSymbolProcedure:
    case kSymbolRoutine:
    case kSymbolNative: return true;
    case kSymbolProperty: return (member->flags & kFlagEventOrParameterList) != 0;
    default:
      return member->typeCode == kTypeArray ||
             (member->typeCode == kTypeObject && HasCallableDefault(member));
  }
}

// A member whose container is not known here: the expression builder finds
// it by name in the object's class or the record's Type, and a "(" after it
// opens its arguments or indexes.
int32_t UnresolvedMemberName(TokenRecord* token) {
  if (PeekNonBlank() == '(') MarkParen(false);
  token->symbol = nullptr;
  token->payload.cString = CopyName(Text());
  token->code = kTokenIdentifier;
  return kTokenIdentifier;
}

}  // namespace

int32_t ResolveMemberName(TokenRecord* token) {
  const BiSymbol* context = ScannerShared.memberContext;
  if (context == nullptr) return UnresolvedMemberName(token);
  const BiSymbol* type = context->typeCode == kTypeArray ? ElementType(context) : nullptr;
  const int32_t typeCode =
      context->typeCode == kTypeArray ? (type ? type->typeCode : 0) : context->typeCode;
  BiSymbol* member = nullptr;
  if (typeCode == kTypeUserType) {
    member = FindTypeMember(type ? type : context->typeSymbol, Text());
  } else if (typeCode == kTypeObject) {
    BiSymbol* classSymbol = type ? const_cast<BiSymbol*>(type) : ClassOfValue(context);
    bool formValue = type ? IsFormClass(classSymbol) : IsFormLikeValue(context);
    member = FindObjectMember(token, classSymbol, formValue);
  }

  if (IsStatementMethod(member) && member->value != 0) {
    if (member->value == kTokenPrint) ScannerShared.printStatement = true;
    ScannerShared.memberContext = nullptr;
    token->symbol = member;
    token->code = member->value;
    return token->code;
  }
  if (TakesParen(member, typeCode == kTypeVariant) && PeekNonBlank() == '(') {
    const bool noValue =
        member != nullptr && member->kind != kSymbolVariable && member->typeCode == kTypeNone;
    if (!noValue || Flags.afterCall) MarkParen(noValue);
  }
  token->symbol = member;
  token->payload.cString = CopyName(Text());
  token->code = kTokenIdentifier;
  return kTokenIdentifier;
}

}  // namespace scan_internal

bool HasCallableDefault(const BiSymbol* variable) {
  ClassWalk walk;
  for (BiSymbol* classSymbol = ClassOfValue(variable); walk.Enter(classSymbol);) {
    const BiSymbol* member = FindDefaultMember(classSymbol, true);
    if (member == nullptr) return false;
    if (member->kind == kSymbolProcedure || member->kind == kSymbolRoutine ||
        member->kind == kSymbolNative || member->typeCode == kTypeArray)
      return true;
    if (member->kind == kSymbolProperty && (member->flags & kFlagEventOrParameterList)) return true;
    if (member->typeCode != kTypeObject) return false;
    classSymbol = ClassOfValue(member);
  }
  return false;
}
