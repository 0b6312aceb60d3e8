/*
 * Checks who owns what in parse trees: children, attached lists and tokens, and constant values,
 * when nodes are created, grown, copied, unlinked and freed. Live nodes hang on a ring, which
 * FreeLiveNodes empties after a failed compile, while freed small nodes wait on a free list for
 * reuse. The fixture fills that list first and then counts allocator blocks, so a test that ends
 * with no blocks added has freed everything it made. Nodes with more than two child slots are
 * blocks of their own and show up in the count at once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/bitoken.h"
#include "compiler/bitree.h"
#include "compiler_fixture.h"
#include "symbols/opcodes.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"
#include "values/typecodes.h"

namespace {

constexpr int32_t kCall = kOpGeneralCall;

// The address is the same on each call, so tests can compare against it; it must not be
// dereferenced.
BiSymbol* SomeSymbol() {
  static char symbol;
  return reinterpret_cast<BiSymbol*>(&symbol);
}

// Has no child slots, so it is a small node that comes from the free list and leaves the block
// count alone.
ParseNode* Leaf() { return NewNode(kOpConstantInteger, nullptr, 0); }

// The node owns the text, so freeing the node releases it as well.
ParseNode* StringConstant(const char* text) {
  ParseNode* node = NewNode(kOpConstantString, nullptr, 0);
  node->type = kTypeString;
  node->value.string = TemporaryStringOf(text);
  return node;
}

ParseNode* VariantConstant(const char16_t* text) {
  ParseNode* node = NewNode(kOpConstantVariant, nullptr, 0);
  node->type = kTypeVariant;
  node->value.variant.vt = VT_BSTR;
  node->value.variant.bstrVal = SysAllocString(text);
  return node;
}

// Measures allocator blocks with enough small nodes waiting on the free
// list, so that a balanced test leaves the count as it found it.
class TreeTest : public CompilerTest {
protected:
  void SetUp() override {
    CompilerTest::SetUp();
    std::vector<ParseNode*> nodes;
    // All 32 are held before the first is freed; freeing each one at once would recycle a single
    // block and leave a free list of one.
    for (int i = 0; i < 32; ++i) nodes.push_back(Leaf());
    for (ParseNode* node : nodes) FreeNode(node, false);
    blocksBefore_ = ZuLiveBlockCount();
  }

  int64_t BlocksAdded() const { return ZuLiveBlockCount() - blocksBefore_; }

private:
  int64_t blocksBefore_ = 0;
};

TEST_F(TreeTest, SmallNodesAreRecycledZeroFilledAndLargeOnesGoBackToTheAllocator) {
  ParseNode* small = NewNode(kCall, nullptr, 2, {Leaf(), Leaf()});
  small->symbol = SomeSymbol();
  small->flags = kNodeLateBound;
  EXPECT_EQ(BlocksAdded(), 0) << "small nodes come from the free list";
  FreeNode(small, true);
  ParseNode* reused = NewNode(kOpConstantInteger, nullptr, 1);
  // The parent is freed after its children, and the free list hands out the latest node first, so
  // the same block comes back.
  EXPECT_EQ(reused, small);
  EXPECT_EQ(reused->symbol, nullptr);
  EXPECT_EQ(reused->flags, 0u);
  EXPECT_EQ(reused->children[0], nullptr);
  EXPECT_EQ(reused->children[1], nullptr);
  FreeNode(reused, false);

  // Two child slots still fit a small node; with three the node is allocated, while its leaves
  // keep coming from the free list, so the count rises by exactly 1.
  ParseNode* large = NewNode(kCall, nullptr, 3, {Leaf(), Leaf(), Leaf()});
  EXPECT_EQ(BlocksAdded(), 1);
  FreeNode(large, true);
  EXPECT_EQ(BlocksAdded(), 0);
}

TEST_F(TreeTest, NewNodeTakesItsChildrenAndTheirPosition) {
  const BiSourcePosition at = {3, 8, 2};
  ParseNode* a = NewNode(kOpConstantInteger, &at, 0);
  ParseNode* c = Leaf();
  ParseNode* node = NewNode(kCall, nullptr, 3, {a, nullptr, c});
  EXPECT_EQ(node->kind, kCall);
  EXPECT_EQ(node->childCount, 3u);
  EXPECT_EQ(node->children[0], a);
  EXPECT_EQ(node->children[1], nullptr);
  EXPECT_EQ(node->children[2], c);
  EXPECT_EQ(node->children[3], nullptr) << "a node for three children has room for four";
  EXPECT_EQ(node->position.line, 3);
  EXPECT_EQ(node->position.column, 8);

  const BiSourcePosition own = {9, 1, 1};
  ParseNode* placed = NewNode(kCall, &own, 2, {a});
  EXPECT_EQ(placed->position.line, 9);
  EXPECT_EQ(placed->children[1], nullptr);
  EXPECT_EQ(NewNode(kCall, nullptr, 1)->position.line, 0);

  // Two children for one slot are refused, not cut down to fit.
  EXPECT_THROW(NewNode(kCall, nullptr, 1, {a, c}), ZuCompileAbandon);
}

TEST_F(TreeTest, FreeingTheRingHeadLeavesEveryOtherNodeOnTheRing) {
  // Four-child nodes are blocks of their own, so the count shows each free.
  std::vector<ParseNode*> nodes;
  for (int i = 0; i < 5; ++i) nodes.push_back(NewNode(kCall, nullptr, 4));
  EXPECT_EQ(BlocksAdded(), 5);
  // Freeing the head has to move the head on, or FreeLiveNodes could no longer reach the other
  // nodes.
  FreeNode(nodes[0], false);  // the ring head
  FreeNode(nodes[3], false);
  EXPECT_EQ(BlocksAdded(), 3);
  FreeLiveNodes();
  EXPECT_EQ(BlocksAdded(), 0);
  FreeLiveNodes();  // an empty ring
  ParseNode* alone = Leaf();
  // A lone node is linked to itself in both directions, so the links of a node on the ring are not
  // null.
  EXPECT_EQ(alone->ringNext, alone);
  EXPECT_EQ(alone->ringPrev, alone);
}

TEST_F(TreeTest, TheFailureCleanUpFreesEveryLiveNodeExactlyOnce) {
  // A statement with children, an attached list and an attached token whose
  // own node list holds a String constant; a shallow copy that borrows the
  // attachments; a token on the ring with a node list; owned values.
  ParseNode* left = StringConstant("left");
  ParseNode* right = VariantConstant(u"right");
  ParseNode* statement = NewNode(kCall, nullptr, 4, {left, right, Leaf(), Leaf()});
  statement->attachedList = NewNode(kCall, nullptr, 3);
  statement->attachedList->next = Leaf();
  statement->attachedToken = NewIdentifierToken("kept", 0);
  statement->attachedToken->nodeList = StringConstant("attached");
  // The copy points at the same four children and the same attachments as the statement. A
  // clean-up that followed the pointers of both would free them twice, so each node has to go once
  // and the copy must leave the borrowed attachments alone.
  ParseNode* copy = CopyTree(statement, false);
  EXPECT_EQ(copy->attachedList, statement->attachedList);
  TokenRecord* token = NewToken();
  token->nodeList = NewNode(kCall, nullptr, 1, {StringConstant("listed")});

  FreeLiveNodes();
  FreeAllTokens();
  EXPECT_EQ(BlocksAdded(), 0);
}

TEST_F(TreeTest, FreeingATreeFreesItsChildrenAttachmentsAndValues) {
  ParseNode* attached = Leaf();
  attached->next = StringConstant("x");
  // Slots 2 and 3 stay null, so freeing has to pass over gaps between children.
  ParseNode* root = NewNode(kCall, nullptr, 5, {StringConstant("a"), NewNode(kCall, nullptr, 3)});
  root->attachedList = attached;
  root->attachedToken = NewIdentifierToken("t", 0);
  // Not one of the constant kinds, yet it holds a string of its own that has to be freed with it.
  ParseNode* assignment = NewNode(kNodeConstantAssignment, nullptr, 0);
  assignment->symbol = SomeSymbol();
  assignment->type = kTypeString;
  assignment->value.string = TemporaryStringOf("assigned");
  root->children[4] = assignment;
  FreeNode(root, true);
  EXPECT_EQ(BlocksAdded(), 0);
  FreeNode(nullptr, true);
}

TEST_F(TreeTest, GrowNodeAddsNullSlotsAndTakesOverTheOldNode) {
  ParseNode* a = Leaf();
  ParseNode* b = Leaf();
  ParseNode* call = NewNode(kCall, nullptr, 2, {a, b});
  call->symbol = SomeSymbol();
  call->attachedToken = NewIdentifierToken("name", 0);
  TokenRecord* token = call->attachedToken;
  // Growing replaces the node: children, symbol and attachments move to the result, and callers
  // must go on with the returned pointer. Going from 2 slots to 3 also turns a small node into a
  // block of its own.
  ParseNode* grown = GrowNode(call, 1);
  EXPECT_EQ(grown->kind, kCall);
  EXPECT_EQ(grown->childCount, 3u);
  EXPECT_EQ(grown->children[0], a);
  EXPECT_EQ(grown->children[1], b);
  EXPECT_EQ(grown->children[2], nullptr);
  EXPECT_EQ(grown->symbol, SomeSymbol());
  EXPECT_EQ(grown->attachedToken, token);
  EXPECT_EQ(call->ringNext, nullptr) << "the old node is off the ring";

  ParseNode* wide = NewNode(kCall, nullptr, 4, {Leaf(), Leaf(), Leaf(), Leaf()});
  // Read before growing, because GrowNode gives up the old node.
  ParseNode* fourth = wide->children[3];
  ParseNode* wider = GrowNode(wide, 2);
  EXPECT_EQ(wider->childCount, 6u);
  EXPECT_EQ(wider->children[3], fourth);
  EXPECT_EQ(wider->children[4], nullptr);
  EXPECT_EQ(wider->children[5], nullptr);

  FreeNode(grown, true);
  FreeNode(wider, true);
  EXPECT_EQ(BlocksAdded(), 0);
}

TEST_F(TreeTest, CopiesOfConstantsOwnTheirValues) {
  ParseNode* text = StringConstant("abc");
  ParseNode* textCopy = CopyTree(text, false);
  EXPECT_NE(textCopy->value.string.text, text->value.string.text);
  EXPECT_STREQ(textCopy->value.string.text, "abc");
  EXPECT_EQ(textCopy->value.string.length, text->value.string.length);

  ParseNode* variant = VariantConstant(u"xyz");
  ParseNode* variantCopy = CopyTree(variant, false);
  EXPECT_EQ(variantCopy->value.variant.vt, VT_BSTR);
  EXPECT_NE(variantCopy->value.variant.bstrVal, variant->value.variant.bstrVal);

  ParseNode* empty = NewNode(kOpConstantString, nullptr, 0);
  // The shared empty text is not duplicated: source and copy hold the same pointer, which freeing
  // either node must leave alone.
  empty->value.string = {SharedEmptyText(), 0, 0};
  EXPECT_EQ(CopyTree(empty, false)->value.string.text, SharedEmptyText());

  FreeNode(text, false);
  FreeNode(textCopy, false);
  FreeNode(variant, false);
  FreeNode(variantCopy, false);
  FreeLiveNodes();
  EXPECT_EQ(BlocksAdded(), 0);
}

TEST_F(TreeTest, ShallowCopiesShareChildrenAndDeepCopiesHaveTheirOwn) {
  ParseNode* call = NewNode(kCall, nullptr, 4, {Leaf(), Leaf(), StringConstant("s"), Leaf()});
  call->flags = kNodeDefaultMemberCall;
  call->position = {5, 6, 7};
  ParseNode* shallow = CopyTree(call, false);
  ParseNode* deep = CopyTree(call, true);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shallow->children[i], call->children[i]);
    EXPECT_NE(deep->children[i], call->children[i]);
    EXPECT_EQ(deep->children[i]->kind, call->children[i]->kind);
  }
  EXPECT_STREQ(deep->children[2]->value.string.text, "s");
  for (ParseNode* copy : {shallow, deep}) {
    EXPECT_EQ(copy->childCount, 4u);
    EXPECT_EQ(copy->flags, kNodeDefaultMemberCall);
    EXPECT_EQ(copy->position.column, 6);
  }
  // The deep copy has its own children and is freed with them. The shallow one is freed alone,
  // since its four children go with the original afterwards.
  FreeNode(deep, true);
  FreeNode(shallow, false);
  FreeNode(call, true);
  EXPECT_EQ(BlocksAdded(), 0);
  EXPECT_EQ(CopyTree(nullptr, true), nullptr);
}

TEST_F(TreeTest, ACopyBorrowsTheAttachmentsWhicheverIsFreedFirst) {
  for (bool copyFirst : {true, false}) {
    ParseNode* original = NewNode(kCall, nullptr, 0);
    original->attachedList = StringConstant("limit");
    original->attachedToken = NewIdentifierToken("t", 0);
    ParseNode* copy = CopyTree(original, true);
    EXPECT_EQ(copy->attachedList, original->attachedList);
    EXPECT_EQ(copy->attachedToken, original->attachedToken);
    // Both frees ask for the whole tree, yet the attachments must go just once. When the original
    // goes first, the copy is left with stale pointers that it must not follow.
    FreeNode(copyFirst ? copy : original, true);
    FreeNode(copyFirst ? original : copy, true);
    EXPECT_EQ(BlocksAdded(), 0);
  }
}

TEST_F(TreeTest, UnlinkedTreesSurviveTheFailureCleanUp) {
  ParseNode* kept = NewNode(kCall, nullptr, 3, {StringConstant("kept"), Leaf()});
  kept->attachedList = NewNode(kCall, nullptr, 3);
  kept->attachedToken = NewIdentifierToken("k", 0);
  kept->attachedToken->nodeList = StringConstant("token's");
  ParseNode* shell = NewNode(kCall, nullptr, 3, {NewNode(kCall, nullptr, 3)});
  // With true the whole tree leaves the rings, including the attached list, the token and the
  // token's own nodes. With false only the shell does, and its child stays behind.
  UnlinkTree(kept, true);
  UnlinkTree(shell, false);
  FreeLiveNodes();  // frees the shell's child, which is still on the ring
  FreeAllTokens();
  EXPECT_STREQ(kept->children[0]->value.string.text, "kept");
  EXPECT_STREQ(kept->attachedToken->payload.cString, "k");
  // The clean-up has already freed the child, so the slot is cleared first; freeing the shell with
  // its children would otherwise free that node twice.
  shell->children[0] = nullptr;
  FreeNode(shell, true);
  FreeNode(kept, true);
  EXPECT_EQ(BlocksAdded(), 0);
  UnlinkTree(nullptr, true);
}

TEST_F(TreeTest, NodeBodiesAreClearedAndCopiedWithoutTheRingLinks) {
  ParseNode* source = NewNode(kCall, nullptr, 2, {Leaf(), Leaf()});
  source->symbol = SomeSymbol();
  source->memberOffset = 12;
  source->type = kTypeLong;
  source->value.longValue = 77;
  source->position = {1, 2, 3};
  source->flags = kNodeParenthesised;
  ParseNode* destination = Leaf();
  ParseNode* ringNext = destination->ringNext;
  // The leaf was made without children, but its small block has two slots, so a body with two
  // children fits. Afterwards both nodes point at the same children.
  CopyNodeBody(destination, source);
  EXPECT_EQ(destination->ringNext, ringNext);
  EXPECT_EQ(destination->kind, kCall);
  EXPECT_EQ(destination->symbol, SomeSymbol());
  EXPECT_EQ(destination->memberOffset, 12);
  EXPECT_EQ(destination->value.longValue, 77);
  EXPECT_EQ(destination->position.column, 2);
  EXPECT_EQ(destination->flags, kNodeParenthesised);
  EXPECT_EQ(destination->children[1], source->children[1]);

  ClearNodeBody(destination);
  // Zeroing the links along with the body would cut the ring, and the clean-up could not reach the
  // nodes behind this one.
  EXPECT_EQ(destination->ringNext, ringNext);
  EXPECT_EQ(destination->kind, 0);
  EXPECT_EQ(destination->symbol, nullptr);
  EXPECT_EQ(destination->childCount, 0u);
  EXPECT_EQ(destination->children[0], nullptr);

  // Five children need more slots than the small block has, so the copy is refused instead of
  // writing past its end.
  ParseNode* wide = NewNode(kCall, nullptr, 5);
  EXPECT_THROW(CopyNodeBody(destination, wide), ZuCompileAbandon)
      << "a small node cannot take five children";
}

TEST_F(TreeTest, ConstantValuesAreCopiedByType) {
  ValueCell integer{};
  integer.integer = -5;
  EXPECT_EQ(CopyConstantValue(integer, kTypeInteger).integer, -5);

  ValueCell text{};
  text.string = TemporaryStringOf("temp");
  ValueCell textCopy = CopyConstantValue(text, kTypeString);
  EXPECT_NE(textCopy.string.text, text.string.text);
  // The length word carries a flag beside the count: 4 characters, with the temporary bit set on
  // top.
  EXPECT_EQ(textCopy.string.length, 4u | BiStringTemporary) << "the temporary bit is kept";
  // These cells belong to no node that would free them, so both texts are released by hand.
  FreeString(text.string.text, text.string.length);
  FreeString(textCopy.string.text, textCopy.string.length);

  ValueCell variant{};
  variant.variant.vt = VT_I4;
  variant.variant.lVal = 42;
  ValueCell variantCopy = CopyConstantValue(variant, kTypeVariant);
  EXPECT_EQ(variantCopy.variant.vt, VT_I4);
  EXPECT_EQ(variantCopy.variant.lVal, 42);
  EXPECT_EQ(BlocksAdded(), 0);
}

}  // namespace
