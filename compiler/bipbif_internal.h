#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "compiler/bipbif.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/builtin_slots.h"

// What the files of the built-in call binder share.
namespace pbif_internal {

// One use of a built-in: its name token and number, whether the name was
// written with "$", and its arguments in source order (none for a missing
// argument list).
struct BuiltInUse {
  TokenRecord* name;
  int32_t number;
  bool dollar;
  std::vector<ParseNode*> arguments;
};

// Raises the message at the node, or at the name token without one.
void RaiseAt(const BuiltInUse& use, ParseNode* node, int32_t number);
void RaiseAt(const BuiltInUse& use, ParseNode* node, int32_t number, const char* text);

bool IsNumericType(int32_t type);
bool IsMissing(const ParseNode* node);
// Checks and converts the arguments in place against the kinds (a message
// ends the compile).
void CheckArguments(BuiltInUse& use, std::initializer_list<BuiltInArgument> kinds);
// The same with the kinds as a list.
void CheckArgumentKinds(BuiltInUse& use, const std::vector<BuiltInArgument>& kinds);
// Refuses more than most arguments (-111 at the first extra one) and fewer
// than least (-107 for none, else -162).
void CheckArgumentCount(const BuiltInUse& use, size_t least, size_t most);
// Appends the value when the arguments end just before position, or puts
// it in place of a missing-argument node there; otherwise frees it.
void SupplyArgument(BuiltInUse& use, size_t position, ParseNode* value);

// Constants at the name's position.
ParseNode* IntegerConstant(const BuiltInUse& use, int32_t value);
ParseNode* Int32Constant(const BuiltInUse& use, int32_t value);
ParseNode* LongConstant(const BuiltInUse& use, int32_t value);
ParseNode* StringConstant(const BuiltInUse& use, const char* text);

// A call node (kind 6) of the slot with the use's arguments as children
// (the last first), typed as the result.
ParseNode* BuildCall(BuiltInUse& use, BuiltInSlot slot, int32_t type);
// BuildCall typed as the slot's result.
ParseNode* BuildSlotCall(BuiltInUse& use, BuiltInSlot slot);
// The String form's slot with "$", else the Variant form's.
ParseNode* BuildStringOrVariantCall(BuiltInUse& use, BuiltInSlot stringForm,
                                    BuiltInSlot variantForm);

// The array of a financial function at the position: its address and, after
// it, its element count.
void BindArrayArgument(BuiltInUse& use, size_t position);
// The address of the first element of a variable node's whole array: read
// from its descriptor, or a fixed-size array's own storage.
ParseNode* ArrayAddressNode(ParseNode* variable);
// The array a reference names, or null.
BiSymbol* ArrayOfReference(const ParseNode* node);

// The built-ins that need more than a check and a call.
ParseNode* BindSpecialForm(BuiltInUse& use, bool* handled);

}  // namespace pbif_internal
