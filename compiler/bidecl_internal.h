#pragma once
#include <cstdint>

#include "compiler/bierrpos.h"
#include "compiler/biparse.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "foundation/bimessagenumbers.h"
#include "symbols/bisym.h"

// What the declaration actions share among their files.
namespace decl_internal {

// Sets the error position before a message.
inline void PointAt(TokenRecord* token) {
  ErrorPositionNode = nullptr;
  ErrorPositionToken = token;
}
inline void PointAt(ParseNode* node) { ErrorPositionNode = node; }

// The name an identifier token holds.
inline const char* NameOf(const TokenRecord* token) { return token->payload.cString; }

// The type a declared name takes without an As clause: its suffix's, the
// type of the symbol the name already stands for, else its Def type.
BiSymbol* TypeOfUntypedName(const TokenRecord* name);

// Where the current scope is.
BiSymbol* CurrentScope();
BiSymbol* CurrentProcedure();  // the current scope when it is a procedure (kind 6 or 7)
// A module or class of type Object: a form module or a class being defined.
bool IsObjectScope(const BiSymbol* scope);
bool InClassDefinition();  // the current scope is a class type
// The class whose members the object scope declares: a class itself, or
// the class of a class module.
BiSymbol* ScopeClass(const BiSymbol* scope);

// A dynamic ("()") dimension record: it has no element count.
inline bool IsDynamic(const DimensionNode* dimensions) {
  return dimensions && dimensions->elementCount == 0;
}

// The procedure (or accessor) a head's name token stands for.
BiSymbol* HeadProcedure(const TokenRecord* head);
// A property's accessor of the head kind, or null.
BiSymbol*& AccessorSlot(BiSymbol* property, int32_t headKind);

// A Declare'd or defined procedure joins the class of the scope it was
// declared in: constructor, destructor, property or method.
void JoinClass(BiSymbol* procedure, BiSymbol* classSymbol, const TokenRecord* head);
// The scope goes back from a procedure to its parent (the module for the
// module's own class) at module level.
void LeaveProcedureScope(BiSymbol* procedure);
// Chains the records' symbols through `sibling` in order, counts them and
// frees the records; returns the first symbol.
BiSymbol* ChainParameters(DeclarationRecord* list, int32_t* count);

// A procedure's result: its type code, type and size (an object's as a
// reference); none for a null type.
void SetProcedureType(BiSymbol* procedure, BiSymbol* type);
// The class a constructor belongs to (its parent's), or null.
BiSymbol* ConstructorClass(const BiSymbol* procedure);
// The checks of a property accessor that received its parameter list: the
// assigned value of Let and Set, the agreement of the accessors' lists and
// types; then the property's counts.
void SettlePropertyAccessor(BiSymbol* property, BiSymbol* accessor, int32_t headKind,
                            TokenRecord* head);

// The value of a constant node converted to the type into a 16-byte cell
// (Strings copied); false when it does not convert.
bool StoreConstantValue(ParseNode* constant, int32_t type, void* cell);

// Whether a named constant's value is known, a pending value computed
// first (the scanner asks before it reads the constant as its value).
bool ConstantValueKnown(BiSymbol* constant);

// Hands the symbol to the declaration-end hook with the scanner's source
// offset and the position.
void ReportDeclaration(BiSymbol* symbol, const BiSourcePosition& position);

}  // namespace decl_internal
