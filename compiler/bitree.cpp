/*
 * Allocates, copies, grows and frees parse nodes. Live nodes sit on a ring, so FreeLiveNodes can
 * release them after a failure, and UnlinkTree takes a tree off that ring when it is to outlive
 * the cleanup. Freed small nodes go to a free list from which AllocateNode serves the next ones. A
 * node owns its children, its constant value and its attachments, except that copies made by
 * CopyTree borrow the attachments. GrowNode and CopyTree share the body helpers, which move the
 * fixed part and the first three child slots.
 */
#include "compiler/bitree.h"

#include <cstddef>
#include <cstring>

#include "compiler/bimemory.h"
#include "compiler/bitoken.h"
#include "foundation/zualloc.h"
#include "foundation/zuerror.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

// Nodes for at most two children have room for three and are recycled.
constexpr uint32_t kSmallNodeCapacity = 3;
// The most child slots a node's block can hold within a 32-bit size.
constexpr uint32_t kMaxNodeCapacity = (UINT32_MAX - sizeof(ParseNode)) / sizeof(ParseNode*);

// The body runs from kind through the third child slot. What belongs to the block itself, such as
// the ring links and the capacity, has to stay outside it, or copying a body would damage the
// ring.
constexpr size_t kBodyStart = offsetof(ParseNode, kind);
constexpr size_t kBodyEnd = offsetof(ParseNode, children) + kSmallNodeCapacity * sizeof(ParseNode*);

ParseNode* g_ringHead = nullptr;
ParseNode* g_freeList = nullptr;  // small nodes, chained through next; never given back

uint32_t NodeBytes(uint32_t capacity) {
  // Counts from the start of the children array: three slots need that offset plus three pointers.
  return static_cast<uint32_t>(offsetof(ParseNode, children) + capacity * sizeof(ParseNode*));
}

// Links the node in right after the ring head.
void LinkIntoRing(ParseNode* node) {
  if (!g_ringHead) {
    // A single node points at itself both ways, which UnlinkFromRing uses to recognise the last
    // one.
    node->ringNext = node;
    node->ringPrev = node;
    g_ringHead = node;
    return;
  }
  ParseNode* after = g_ringHead->ringNext;
  node->ringPrev = g_ringHead;
  node->ringNext = after;
  after->ringPrev = node;
  g_ringHead->ringNext = node;
}

void UnlinkFromRing(ParseNode* node) {
  // A null link means the node is off the ring already, so nodes released by UnlinkTree can still
  // be freed.
  if (!node->ringNext) return;
  if (node->ringNext == node) {
    g_ringHead = nullptr;
  } else {
    node->ringPrev->ringNext = node->ringNext;
    node->ringNext->ringPrev = node->ringPrev;
    // The head must not stay on a node that is leaving; its neighbour is as good, since the ring
    // has no fixed start.
    if (g_ringHead == node) g_ringHead = node->ringPrev;
  }
  node->ringNext = nullptr;
  node->ringPrev = nullptr;
}

ParseNode* AllocateNode(uint32_t capacity) {
  ParseNode* node;
  if (capacity == kSmallNodeCapacity && g_freeList) {
    node = g_freeList;
    g_freeList = node->next;
    // A recycled block still holds its old contents, and callers count on zeroed fields as they
    // get from a new block.
    std::memset(node, 0, NodeBytes(kSmallNodeCapacity));
  } else {
    node = static_cast<ParseNode*>(CompilerAllocZeroed(NodeBytes(capacity)));
  }
  node->capacity = capacity;
  return node;
}

void ReleaseBlock(ParseNode* node) {
  // The capacity decides where the block goes, so it must still be intact here. On the free list,
  // next serves as the link.
  if (node->capacity == kSmallNodeCapacity) {
    node->next = g_freeList;
    g_freeList = node;
  } else {
    ZuFree(node);
  }
}

// A String constant, or the assignment of one to a symbol, owns a text that
// is not empty; a Variant constant, or its assignment, owns the Variant.
bool OwnsString(const ParseNode* node) {
  // A node with a symbol owns a string only as a constant assignment; a constant node that carries
  // a symbol does not own its value.
  bool stringConstant = node->symbol ? node->kind == kNodeConstantAssignment && node->type == kTypeString
                                     : node->kind == kOpConstantString;
  return stringConstant && (node->value.string.length & BiStringLengthMask);
}

bool OwnsVariant(const ParseNode* node) {
  return node->symbol ? node->kind == kNodeConstantAssignment && node->type == kTypeVariant
                      : node->kind == kOpConstantVariant;
}

void ReleaseValue(ParseNode* node) {
  if (OwnsString(node))
    FreeString(node->value.string.text, node->value.string.length);
  else if (OwnsVariant(node))
    ClearVariant(&node->value.variant);
}

uint32_t SlotsInUse(const ParseNode* node) {
  // Limits walks over the children to the block, even if childCount is larger than the capacity.
  return node->childCount < node->capacity ? node->childCount : node->capacity;
}

}  // namespace

ParseNode* NewNode(int32_t kind, const BiSourcePosition* position, uint32_t count,
                   std::initializer_list<ParseNode*> children) {
  // Keeping count below the maximum also leaves room for the spare slot added in the next line.
  if (children.size() > count || count >= kMaxNodeCapacity) InternalError(-1, __LINE__, "bitree");
  // Up to two children get the small block of three slots; above that there is one spare, so 3
  // children get 4 slots. InsertChild can thus add a child without growing a fresh node.
  ParseNode* node = AllocateNode(count > 2 ? count + 1 : kSmallNodeCapacity);
  LinkIntoRing(node);
  node->kind = kind;
  node->childCount = count;
  uint32_t slot = 0;
  for (ParseNode* child : children) node->children[slot++] = child;
  // Without a given position the node takes that of its first child; with neither, it stays zero.
  if (position)
    node->position = *position;
  else if (count > 0 && node->children[0])
    node->position = node->children[0]->position;
  return node;
}

// Frees the node, its attachments and its value, and with recursive set its children too. Without
// it the children must be owned or released elsewhere.
void FreeNode(ParseNode* node, bool recursive) {
  if (!node) return;
  UnlinkFromRing(node);
  if (recursive) {
    for (uint32_t i = 0; i < SlotsInUse(node); ++i) FreeNode(node->children[i], true);
  }
  // Borrowed attachments belong to the node that was copied, and freeing them here would free them
  // twice.
  if (!node->attachmentsBorrowed) {
    FreeParseNodeList(node->attachedList);
    FreeToken(node->attachedToken);
  }
  ReleaseValue(node);
  ReleaseBlock(node);
}

void FreeParseNodeList(ParseNode* list) {
  while (list) {
    // Read first, because releasing a small node reuses next as the free list link.
    ParseNode* next = list->next;
    FreeNode(list, true);
    list = next;
  }
}

void FreeLiveNodes() {
  // Nodes on token lists and attached lists are on the ring themselves. Those lists are dropped
  // and the nodes freed one by one without recursion, so none is freed twice.
  ForgetTokenNodeLists();
  while (g_ringHead) {
    ParseNode* node = g_ringHead;
    node->attachedList = nullptr;
    FreeNode(node, false);
  }
}

ParseNode* GrowNode(ParseNode* node, uint32_t extra) {
  uint32_t count = node->childCount;
  // Compared by subtraction, since count + extra could wrap around before the test.
  if (extra >= kMaxNodeCapacity - count) InternalError(-1, __LINE__, "bitree");
  ParseNode* grown = NewNode(node->kind, nullptr, count + extra);
  CopyNodeBody(grown, node);
  // The body copy brought the first three slots; this moves the others. A full node with 4
  // children and extra 1 gets slot 3 from here, and slot 4 is cleared below.
  for (uint32_t i = kSmallNodeCapacity; i < SlotsInUse(node); ++i) grown->children[i] = node->children[i];
  for (uint32_t i = count; i < count + extra; ++i) grown->children[i] = nullptr;
  // The body copy brought the old count with it, so the new one is set again.
  grown->childCount = count + extra;
  // The old node is released as an empty shell: what it held is the new one's.
  ClearNodeBody(node);
  FreeNode(node, false);
  return grown;
}

// A deep copy has its own children, while a shallow one points at the original's children and must
// not be freed recursively along with it. Strings and Variants are duplicated either way.
ParseNode* CopyTree(const ParseNode* node, bool deep) {
  if (!node) return nullptr;
  uint32_t count = SlotsInUse(node);
  ParseNode* copy = NewNode(node->kind, nullptr, count);
  CopyNodeBody(copy, node);
  for (uint32_t i = kSmallNodeCapacity; i < count; ++i) copy->children[i] = node->children[i];
  copy->childCount = count;
  // The body copy brought the attachment pointers, but the original goes on owning them.
  copy->attachmentsBorrowed = true;
  // Until the copy has its own value it must not own the original's.
  copy->value = ValueCell{};
  if (OwnsString(node))
    copy->value = CopyConstantValue(node->value, kTypeString);
  else if (OwnsVariant(node))
    copy->value = CopyConstantValue(node->value, kTypeVariant);
  else
    copy->value = node->value;
  if (deep) {
    for (uint32_t i = 0; i < count; ++i) copy->children[i] = CopyTree(node->children[i], true);
  }
  return copy;
}

// Takes the tree off the ring without freeing it, so FreeLiveNodes passes it by and whoever keeps
// the tree must free it. Borrowed attachments are left alone, as they follow their owner.
void UnlinkTree(ParseNode* node, bool recursive) {
  if (!node) return;
  UnlinkFromRing(node);
  if (!recursive) return;
  for (uint32_t i = 0; i < SlotsInUse(node); ++i) UnlinkTree(node->children[i], true);
  if (node->attachmentsBorrowed) return;
  for (ParseNode* attached = node->attachedList; attached; attached = attached->next)
    UnlinkTree(attached, true);
  if (TokenRecord* token = node->attachedToken) {
    // The attached token leaves its own ring too, since FreeAllTokens would otherwise free it
    // under the tree that is being kept.
    UnlinkToken(token);
    for (ParseNode* attached = token->nodeList; attached; attached = attached->next)
      UnlinkTree(attached, true);
  }
}

void ClearNodeBody(ParseNode* node) {
  std::memset(reinterpret_cast<char*>(node) + kBodyStart, 0, kBodyEnd - kBodyStart);
}

void CopyNodeBody(ParseNode* destination, const ParseNode* source) {
  // Refuses a source whose children would not fit the destination. Children beyond the third are
  // not copied here and remain the caller's task.
  if (source->childCount > destination->capacity) InternalError(-1, __LINE__, "bitree");
  std::memcpy(reinterpret_cast<char*>(destination) + kBodyStart,
              reinterpret_cast<const char*>(source) + kBodyStart, kBodyEnd - kBodyStart);
}

ValueCell CopyConstantValue(const ValueCell& value, int32_t type) {
  // The plain copy is enough for numbers; a Variant or a String then gets its own contents, so
  // both cells can be released separately.
  ValueCell copy = value;
  if (type == kTypeVariant)
    InitCopyVariant(&copy.variant, &value.variant);
  else if (type == kTypeString)
    copy.string = CopyString(value.string.text, value.string.length);
  return copy;
}
