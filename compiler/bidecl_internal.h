#pragma once
#include <cstdint>

#include "compiler/bierrpos.h"
#include "compiler/biparse.h"
#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "symbols/bisym.h"

// What the declaration actions share among their files.
namespace decl_internal {

// Message numbers.
inline constexpr int32_t kValueAboveRange = 6;
inline constexpr int32_t kValueBelowRange = 8;
inline constexpr int32_t kDefinitionDuplicate = 10;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kArrayNameExpected = -112;
inline constexpr int32_t kUndefinedOutsideProcedure = -123;
inline constexpr int32_t kSubscriptTooLarge = -124;
inline constexpr int32_t kBoundsReversed = -125;
inline constexpr int32_t kIntegerConstantExpected = -126;
inline constexpr int32_t kOptionBaseValue = -127;
inline constexpr int32_t kNotConstant = -129;
inline constexpr int32_t kAlreadyExists = -130;
inline constexpr int32_t kSuffixWithAsClause = -131;
inline constexpr int32_t kFixedLengthResult = -132;
inline constexpr int32_t kAsClauseNotAllowed = -133;
inline constexpr int32_t kSuffixOnSub = -134;
inline constexpr int32_t kDeclareDiffers = -135;
inline constexpr int32_t kAlreadyExternal = -136;
inline constexpr int32_t kDefinitionDiffers = -137;
inline constexpr int32_t kAliasWithoutLib = -138;
inline constexpr int32_t kFixedLengthParameter = -139;
inline constexpr int32_t kNotByValue = -140;
inline constexpr int32_t kNotInitialized = -141;
inline constexpr int32_t kArrayTooLarge = -143;
inline constexpr int32_t kInvalidStringLength = -148;
inline constexpr int32_t kNotAllowedHere = -152;
inline constexpr int32_t kIdentifierNotDefined = -172;
inline constexpr int32_t kSubscriptListExpected = -206;
inline constexpr int32_t kInvalidResultType = -209;
inline constexpr int32_t kInvalidVariableType = -212;
inline constexpr int32_t kDefaultAlreadyDefined = -224;
inline constexpr int32_t kCircularReference = -247;
inline constexpr int32_t kConstantNotDefined = -248;
inline constexpr int32_t kKeywordRepeated = -262;
inline constexpr int32_t kKeywordNotApplicable = -263;
inline constexpr int32_t kInitializerNotAllowed = -265;
inline constexpr int32_t kInvalidIdentifier = -267;
inline constexpr int32_t kNewOnlySub = -269;
inline constexpr int32_t kDeleteOnlySub = -270;
inline constexpr int32_t kAlreadyDefined = -275;
inline constexpr int32_t kReDimNotDynamic = -278;
inline constexpr int32_t kOptionBaseAfterArrays = -282;
inline constexpr int32_t kOptionBaseDuplicate = -283;
inline constexpr int32_t kLibOnProperty = -289;
inline constexpr int32_t kPropertyNeedsValue = -290;
inline constexpr int32_t kPropertyListMismatch = -291;
inline constexpr int32_t kPropertySetNotObject = -292;
inline constexpr int32_t kPropertyGetType = -293;
inline constexpr int32_t kDestructorArguments = -295;
inline constexpr int32_t kClassNotSupported = -5103;

// Sets the error position before a message.
inline void PointAt(TokenRecord* token) {
  ErrorPositionNode = nullptr;
  ErrorPositionToken = token;
}
inline void PointAt(ParseNode* node) { ErrorPositionNode = node; }

// The name an identifier token holds.
inline const char* NameOf(const TokenRecord* token) { return token->payload.cString; }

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
