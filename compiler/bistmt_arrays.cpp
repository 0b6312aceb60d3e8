#include <cstdint>
#include <limits>

#include "compiler/biexpr.h"
#include "compiler/biparse.h"
#include "compiler/bistmt_internal.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bistorage.h"
#include "symbols/bisym_scope.h"
#include "symbols/bitypes.h"

// ReDim and Erase.

using namespace stmt_internal;

namespace {

// Takes the node out of the chain it was passed in.
ParseNode* Detach(ParseNode* node) {
  node->next = nullptr;
  node->previousStatement = nullptr;
  return node;
}

// A declared bound as an Integer constant; a bound the run-time ReDim
// cannot take is refused rather than cut down.
ParseNode* DeclaredBound(int64_t bound, ParseNode* array) {
  if (bound < std::numeric_limits<int16_t>::min() || bound > std::numeric_limits<int16_t>::max())
    ErrorAtNode(array, kValueAboveRange);
  return NewIntegerConstant(static_cast<int16_t>(bound), &array->position);
}

uint32_t DimensionCount(const DimensionNode* dimension) {
  uint32_t count = 0;
  for (; dimension; dimension = dimension->next) ++count;
  return count;
}

}  // namespace

ParseNode* BuildReDim(bool preserve, ParseNode* array, bool useDeclaredBounds) {
  BiSymbol* symbol = array->symbol;
  if (!symbol || symbol->typeCode != kTypeArray) ErrorAtNode(array, kTypeMismatch);
  const bool dynamic = symbol->flags & kFlagDynamicArray;
  const bool constantBounds = useDeclaredBounds || !dynamic;
  const uint32_t count = DimensionCount(symbol->dimensions);
  ParseNode* node = NewNode(kOpReDim, &array->position, 2 * count + 1);
  uint32_t child = 0;
  for (DimensionNode* dimension = symbol->dimensions; dimension; dimension = dimension->next) {
    if (constantBounds) {
      const int64_t lower = dimension->lowerBound;
      node->children[child++] = DeclaredBound(lower + dimension->elementCount - 1, array);
      node->children[child++] = DeclaredBound(lower, array);
    } else {
      if (!dimension->upperExpression || !dimension->lowerExpression) Fault(__LINE__);
      node->children[child++] = CoerceNode(kTypeInteger, dimension->upperExpression, false);
      node->children[child++] = CoerceNode(kTypeInteger, dimension->lowerExpression, false);
      dimension->upperExpression = nullptr;
      dimension->lowerExpression = nullptr;
    }
  }
  node->children[child] = MakeReferenceNode(array, nullptr);
  node->symbol = symbol;
  node->type = kTypeNone;
  if (preserve) node->flags |= kNodeReDimPreserve;
  if (dynamic && !useDeclaredBounds) {
    FreeDimensionList(symbol->dimensions);
    symbol->dimensions = nullptr;
  }
  if (!(symbol->flags & kFlagDefined) && !IsForwardPublicVariable(symbol)) {
    const BiSymbol* scope = SymbolScopeState().currentScope;
    const bool staticScope = scope && (scope->flags & kFlagStaticProcedure);
    SetStorageClass(staticScope ? kStorageModule : kStorageFrame, symbol);
  }
  return node;
}

void BuildReDimList(bool preserve, ParseNode* arrays) {
  while (arrays) {
    ParseNode* next = arrays->next;
    AppendStatement(BuildReDim(preserve, Detach(arrays), false));
    arrays = next;
  }
}

void BuildErase(TokenRecord* keyword, ParseNode* arrays) {
  while (arrays) {
    ParseNode* next = arrays->next;
    ParseNode* array = Detach(arrays);
    // A whole array: a Type's member array is its member symbol's; an
    // element is no array.
    BiSymbol* symbol = expr_internal::ValueSymbolOf(array);
    if (!symbol || symbol->typeCode != kTypeArray || array->type != kTypeArray)
      ErrorAtToken(keyword, kTypeMismatch);
    // A fixed-size array held in place (a Type's or an object's) has no
    // descriptor: its elements are cleared where they lie.
    ParseNode* place = HeldByDescriptor(symbol) ? MakeReferenceNode(array, nullptr)
                                                : WholeArrayAddress(array, true);
    ParseNode* erase = NewNode(kOpErase, &keyword->position, 1, {place});
    erase->symbol = symbol;
    erase->type = kTypeNone;
    AppendStatement(erase);
    arrays = next;
  }
}
