#pragma once
#include <cstdint>
#include <initializer_list>

#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "symbols/bisym.h"

// The expression builders: constants, conversions, operators and their
// typing, the assignment statement; names, members, array elements and
// properties; calls of procedures, routines, methods and accessors. The
// parser's actions call them; the declaration and statement builders use
// them for initializers, Case items, New, Set and the built-ins.
//
// Conventions:
// - Nodes passed in are consumed: the result replaces them (it may be the
//   same node, wrapped or rebuilt). Tokens passed in stay the caller's.
// - An argument list (and any node chain called a chain here) is linked
//   through `next` in source order; its first node's `previousStatement`
//   points at its last. A chain is passed as its first node, or NULL.
// - Every message is a compile error at the node or token the builder names
//   as error position, and abandons the compile.

// The deepest expression tree the builders make. Deeper sources are the
// compile error -9 ("expression too complex"), so the recursive walks over
// a tree (optimizer, folding, emitter) stay within the native stack.
inline constexpr int32_t kMaxExpressionDepth = 512;
// Raises -9 at the node when its tree is deeper than kMaxExpressionDepth.
void CheckExpressionDepth(ParseNode* node);

// Flags the parser sets for the reference builders.
struct ReferenceBuilderFlags {
  bool typeNamesAsValues;  // a type name may stand as a value (a variable node)
  bool defaultMembersOff;  // an object used as a value is not replaced by its default member
};
inline ReferenceBuilderFlags ReferenceFlags{};

// The last variable a reference yielded (an Object, user Type or Variant
// value, or a reference not used as a value); NULL when the last reference
// cleared it. Read by the built-in binder and the declaration actions.
extern BiSymbol* LastReferencedVariable;

// A built-in call node (kind 6) of the slot with the children (last
// argument first), typed as given.
ParseNode* NewBuiltInCall(int32_t slot, int32_t type, const BiSourcePosition* position,
                          std::initializer_list<ParseNode*> children);

// ---- Constants --------------------------------------------------------
// Each is a node of kind 237 + type at the position (or none).
ParseNode* NewIntegerConstant(int16_t value, const BiSourcePosition* position);
ParseNode* NewInt32Constant(int32_t value, const BiSourcePosition* position);
ParseNode* NewLongConstant(int32_t value, const BiSourcePosition* position);
ParseNode* NewSingleConstant(float value, const BiSourcePosition* position);
ParseNode* NewDoubleConstant(double value, const BiSourcePosition* position);
// A constant of the type (a _CString becomes a String) that takes over the
// value; the caller's cell is cleared.
ParseNode* NewConstantNode(int32_t type, ValueCell* value);
// A numeric constant token (Variant, Integer, Long, Single, Double or
// Currency; another type is an internal error); marked explicit type when
// the token carries a type suffix.
ParseNode* NewConstantFromToken(TokenRecord* token);
// Takes over the text of a String token (the token keeps the empty text).
ParseNode* NewStringConstantFromToken(TokenRecord* token);
// A copy of the text (NULL: the empty text), not marked temporary.
ParseNode* NewStringConstant(const char* text);

// ---- Conversions ------------------------------------------------------
// The node itself when it has the type; 13 for a user Type or Object
// target, a user Type or array node, or an Object node to a type other than
// _Address and Variant; otherwise a conversion node (701) of the type,
// marked explicit when asked, folded at once (Currency to Double excepted).
ParseNode* CoerceNode(int32_t type, ParseNode* node, bool isExplicit);
// As CoerceNode for a node that must be Variant or numeric (else -118).
ParseNode* CoerceNumeric(int32_t type, ParseNode* node);

// ---- Operators --------------------------------------------------------
// family: the operator's family base (opcodes.def: kOpFamilyAdd ...).
ParseNode* BuildBinaryOperator(ParseNode* left, int32_t family, ParseNode* right);
// Not, unary -, Sgn, Abs, Fix, Int and the intrinsics VarType (872), CVDate
// (877), Asc (879), Chr (885), Chr$ (897), Len (898) and LenB (905).
ParseNode* BuildUnaryOperator(int32_t family, ParseNode* operand);
ParseNode* BuildLike(ParseNode* left, ParseNode* right);
ParseNode* BuildIs(ParseNode* left, ParseNode* right);
ParseNode* BuildTypeOfIs(ParseNode* object, TokenRecord* typeName);
// A comparison of a Select Case operand (a copy) with one Case item.
ParseNode* BuildCaseComparison(ParseNode* operand, int32_t family, ParseNode* item);
// A Variant item wrapped into a Null check (696); any other item unchanged.
ParseNode* WrapVariantCaseOperand(ParseNode* item);

// The intrinsic families of BuildUnaryOperator that are not opcodes.
inline constexpr int32_t kIntrinsicVarType = 872;
inline constexpr int32_t kIntrinsicCVDate = 877;
inline constexpr int32_t kIntrinsicAsc = 879;
inline constexpr int32_t kIntrinsicChr = 885;
inline constexpr int32_t kIntrinsicChrString = 897;
inline constexpr int32_t kIntrinsicLen = 898;
inline constexpr int32_t kIntrinsicLenB = 905;

// ---- Typing -----------------------------------------------------------
// Widens arithmetic below a destination of the type (assigned values,
// arguments, initial values) and folds what it passes.
ParseNode* PropagateNumericType(int32_t type, ParseNode* node);
// The value converted for a target of the type; throughVariant allows
// String/number conversions through Variant.
ParseNode* CoerceForAssignment(int32_t targetType, bool throughVariant, ParseNode* value);
// The same Type symbol; with structural, also member lists that match.
bool UserTypesCompatible(BiSymbol* a, BiSymbol* b, bool structural);
// The node's symbol is a fixed-length String, an array of them, or a user
// Type marked fixed.
bool IsFixedLengthReference(const ParseNode* node);

// *Let target = value* and *target = value*: the statement node, which the
// caller appends (BuildSetStatement's when the target is an object-valued
// member, which makes the statement a Set).
ParseNode* BuildAssignment(ParseNode* target, ParseNode* value);

// ---- Names, members and array elements ---------------------------------
// A variable node (182) typed as the symbol (none gives none).
ParseNode* NewVariableNode(BiSymbol* symbol, const BiSourcePosition* position);
ParseNode* NewVariableNodeFromToken(TokenRecord* token);
// *name* and *name(arguments)*; valueContext: the reference's value is
// used (no member access follows).
ParseNode* BuildNameReference(TokenRecord* name, ParseNode* arguments, TokenRecord* openParen,
                              bool valueContext);
// *object.member* and *object.member(arguments)*.
ParseNode* BuildMemberAccess(ParseNode* object, TokenRecord* member, ParseNode* arguments,
                             TokenRecord* openParen, bool valueContext);
// Applies the default member of an Object node: with deferred arguments,
// or to an object used as a value.
ParseNode* ApplyDefaultMember(ParseNode* node, TokenRecord* token, BiSymbol* symbol,
                              ParseNode* deferredArguments, bool valueContext);
// A read of the property named by the token, through the object node, else
// a variable node of the object symbol, else none.
ParseNode* BuildPropertyRead(TokenRecord* property, ParseNode* object, BiSymbol* objectSymbol,
                             ParseNode* arguments);
// The element of the array named by the token (its symbol), reached by name
// (object NULL) or through the object or record node.
ParseNode* BuildArrayElement(ParseNode* object, TokenRecord* array, ParseNode* subscripts);
// The address a node that reads a whole array reaches it through: the
// address it reads through (a member's, through its object), else a
// fixed-size array's own storage (fixed: the array is held in place);
// NULL for an array found by its descriptor alone. Takes the node.
ParseNode* WholeArrayAddress(ParseNode* node, bool fixed);
// The instance of an object value (9) in which the member lives, through
// the base parts that hold it.
ParseNode* BuildInstanceAccess(ParseNode* object, BiSymbol* member,
                               const BiSourcePosition* position);
// The address of a member field of the object's instance.
ParseNode* BuildMemberFieldAddress(ParseNode* object, BiSymbol* member,
                                   const BiSourcePosition* position);
// An object reference of a class converted to one of its base classes.
ParseNode* ConvertToBaseClass(ParseNode* object, BiSymbol* target,
                              const BiSourcePosition* position);
// The reference form of a value node for by-reference use; *chain is
// updated when the node was the first of it (chain may be NULL).
ParseNode* MakeReferenceNode(ParseNode* node, ParseNode** chain);
// The object a default-member or property call was applied to, in the
// call's place in the chain (chain may be NULL).
ParseNode* ReduceToObject(ParseNode* call, ParseNode** chain);
// The object a default-member call applies to, as ReduceToObject would give
// it; the call is left as it is.
const ParseNode* DefaultMemberObject(const ParseNode* call);
// Types the value of a late-bound member as the type.
ParseNode* TypeLateBoundValue(ParseNode* node, int32_t type);
// Puts newNode in oldNode's place in the chain; returns the chain's head.
ParseNode* ReplaceInChain(ParseNode* chain, ParseNode* newNode, ParseNode* oldNode);

// ---- Calls ------------------------------------------------------------
// A call of the callee: a variable node (182) of its symbol, or a call node
// (6, 7, 8) to which arguments are added; the callee node is consumed.
// noValue: the call stands as a statement; constructor: New, base-class and
// member initialization (a Sub may stand in a value position); object: the
// implicit object, or NULL.
ParseNode* BuildCall(ParseNode* callee, ParseNode* arguments, bool noValue, bool constructor,
                     ParseNode* object);
// *Call name(arguments)* and *name arguments*: builds and appends the call.
void BuildCallStatement(ParseNode* callee, ParseNode* arguments);
// The default value of the parameter as a constant, in the missing
// argument's place (freed) or, without one, appended to the chain; -107
// when the parameter has none.
ParseNode* SupplyDefaultArgument(BiSymbol* parameter, ParseNode** chain, ParseNode* missing,
                                 ParseNode* callee);
// The by-reference form of an argument passed for a parameter of the type
// (through a converted temporary with write-back where the types differ),
// in the argument's place in the chain.
ParseNode* ConvertByReferenceArgument(int32_t type, ParseNode* argument, ParseNode** chain);
// The argument converted to Variant and then to the type, in its place in
// the chain, keeping its parenthesised flag.
ParseNode* ConvertThroughVariant(ParseNode* argument, int32_t type, ParseNode** chain);
