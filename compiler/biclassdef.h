#pragma once

#include "compiler/biparse.h"
#include "compiler/bitoken.h"
#include "symbols/bisym.h"

// The actions that define user types: class headers and End Class, the
// forward declarations Declare Class and Declare Type, and user-defined
// Types with the layout of their members. "access" is the Private or
// Public token, or null.

void DefineClassHeader(TokenRecord* access, TokenRecord* classKeyword, TokenRecord* name,
                       TokenRecord* baseNames);
void EndClassDefinition(TokenRecord* endToken);
// Destroys the names the tables hold whose scope is this one and that the
// scope does not hold itself (a class its members, a property its
// accessors, a procedure its locals): the preload pass makes such names,
// and each would lead back to the scope once it is gone.
void DestroyNamesLeftIn(BiSymbol* scope);
// A compile starts: no class has been defined by it yet. A class it has
// defined is not defined again by it.
void ForgetClassesDefined();
// At the end of a class with base parts to build and no constructor: an
// empty Sub New, declared in the declarations pass, defined otherwise.
void SupplyInheritingConstructor(BiSymbol* classSymbol);
void DeclareClassForward(TokenRecord* access, TokenRecord* name);
void DeclareTypeForward(TokenRecord* access, TokenRecord* name);
// Takes the member list over (it is the pending Type member list).
void DefineUserType(TokenRecord* access, TokenRecord* name, DeclarationRecord* members);
// One member line; returns the list with a new record of the member
// appended.
DeclarationRecord* NewTypeMember(TokenRecord* name, DimensionNode* bounds, TokenRecord* asClause,
                                 DeclarationRecord* members);

bool MembersEqual(const BiSymbol* first, const BiSymbol* second);
bool MemberEqual(const BiSymbol* a, const BiSymbol* b, bool compareNames);
// Destroys each member symbol and frees the records.
void FreeMemberList(DeclarationRecord* list);
// FreeMemberList on the pending Type member list, which becomes empty.
void FreePendingTypeMembers();
