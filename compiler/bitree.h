#pragma once
#include <cstdint>
#include <initializer_list>

#include "foundation/zuengine.h"
#include "values/bivaluecell.h"

struct BiSymbol;

// The parse tree: each procedure is built as ParseNode records, statement
// nodes chained into a statement list and expression trees below them. Every
// node lives on the process-wide ring of live nodes from NewNode until it is
// freed or unlinked, so that a failed compile can free them all.

// Node flag bits.
inline constexpr uint32_t kNodeParenthesised = 0x1;
inline constexpr uint32_t kNodePrintTab = 0x2;
inline constexpr uint32_t kNodePrintSpc = 0x4;
inline constexpr uint32_t kNodePrintComma = 0x8;
inline constexpr uint32_t kNodePrintSemicolon = 0x10;
inline constexpr uint32_t kNodeMidAssignment = 0x20;   // built-in call: Mid or MidB assignment form
inline constexpr uint32_t kNodeErrAssignment = 0x40;   // built-in call: Err assignment form
inline constexpr uint32_t kNodeDateAssignment = 0x80;  // built-in call: Date assignment form
inline constexpr uint32_t kNodeTimeAssignment = 0x100;  // built-in call: Time assignment form
// Late-bound (object-call) mark; on a built-in call a property assignment.
inline constexpr uint32_t kNodeLateBound = 0x200;
inline constexpr uint32_t kNodeNulTerminated = 0x400;
inline constexpr uint32_t kNodeReDimPreserve = 0x800;
inline constexpr uint32_t kNodeByValArgument = 0x1000;
inline constexpr uint32_t kNodeLetAccessor = 0x4000;
inline constexpr uint32_t kNodeSetAccessor = 0x8000;
inline constexpr uint32_t kNodeUntilTest = 0x10000;
inline constexpr uint32_t kNodeDefaultMemberCall = 0x20000;
inline constexpr uint32_t kNodeExplicitConversion = 0x40000;
inline constexpr uint32_t kNodeExplicitType = 0x80000;  // a numeric constant written with a type suffix
inline constexpr uint32_t kNodeBasePart = 0x100000;
inline constexpr uint32_t kNodeVariantAsObject = 0x200000;
inline constexpr uint32_t kNodeRegistryDefaultCall = 0x400000;

// The assignment of a constant: the node carries the constant's value itself.
// It has no instruction of its own, so its kind is not an opcode.
inline constexpr int32_t kNodeConstantAssignment = 137;

struct ParseNode {
  ParseNode* ringNext;  // null while the node is off the ring
  ParseNode* ringPrev;
  uint32_t capacity;  // child slots the block has room for
  // The body: kind through the third child slot.
  int32_t kind;  // an opcode where one instruction corresponds to the node
  BiSymbol* symbol;
  BiSymbol* memberSymbol;
  int32_t memberOffset;
  int32_t type;        // TypeCode of the node's value (19 none)
  int32_t sourceType;  // by-reference argument with a conversion: the type written back
  uint32_t childCount;
  ParseNode* previousStatement;
  ParseNode* next;          // statement lists, attached lists and the free list
  ParseNode* attachedList;  // further nodes that belong to this one, chained through next
  TokenRecord* attachedToken;
  // A copy shares the attached list and token of the node it was made from
  // and never frees them.
  bool attachmentsBorrowed;
  ValueCell value;
  BiSourcePosition position;
  uint32_t flags;
  ParseNode* children[];  // childCount in use, capacity in all; at least 3
};

// A node with count child slots (room for count + 1 when count is above 2,
// else for 3), filled from children (at most count of them; the rest stay
// null). The position is copied from position, or from the first child when
// it is null. Every other field is zero.
ParseNode* NewNode(int32_t kind, const BiSourcePosition* position, uint32_t count,
                   std::initializer_list<ParseNode*> children = {});
// Frees the node (null is ignored), with its attached list, attached token
// and owned constant value; with recursive, its children too.
void FreeNode(ParseNode* node, bool recursive);
// Frees each node of a list chained through next, recursively.
void FreeParseNodeList(ParseNode* list);
// The failure clean-up: frees every node still on the ring once, without
// following children or attached lists (those are on the ring themselves).
// Token node lists are forgotten first, since their nodes are freed here.
void FreeLiveNodes();
// A node like the given one with extra more (null) child slots; it takes
// over the node's attachments and value, and the old node is released.
ParseNode* GrowNode(ParseNode* node, uint32_t extra);
// A copy of the node with its own constant value; with deep, copies of its
// children too, else the same children. The copy borrows the attached list
// and token.
ParseNode* CopyTree(const ParseNode* node, bool deep);
// Takes the node (with recursive, everything it owns or holds below it) off
// the ring of live nodes, so that it survives the failure clean-up.
void UnlinkTree(ParseNode* node, bool recursive);
// Zeroes the body of the node; the ring links stay.
void ClearNodeBody(ParseNode* node);
// Copies the body of source over the body of destination.
void CopyNodeBody(ParseNode* destination, const ParseNode* source);
// A copy of a constant value of that type: a Variant and a String get their
// own storage (the String's length word is kept, temporary bit included).
ValueCell CopyConstantValue(const ValueCell& value, int32_t type);
