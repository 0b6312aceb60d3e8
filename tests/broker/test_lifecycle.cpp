/*
 * Checks when broker objects live and die, and how vector handles count uses of their elements.
 * The lifecycle tests build small graphs held together by uses (AddRef and Release), containments
 * and links, drop one hold at a time and read the names of deleted nodes, in order, from a local
 * list. The nodes get a pointer to that list, so it has to outlive them. New objects start without
 * a use, so a test takes one where it must touch the object after its container lets go. The
 * vector tests compare use counts as handles are made, changed and destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zynadapter.h"
#include "broker/zynlibrary.h"
#include "tests/broker/lifecycle_nodes.h"

namespace {

using Names = std::vector<std::string>;

TEST(BrokerLifecycle, ContainmentKeepsAMemberThatNoUseHolds) {
  Names deleted;
  auto* adapter = new ZynSimpleAdapter(nullptr, ZuIntern("A"), 0, 0);
  adapter->AddRef();
  auto* member = new LinkNode("m", &deleted);
  member->AddRef();
  adapter->AddMember(member);
  EXPECT_EQ(member->Parent(), adapter);
  EXPECT_EQ(member->Containments(), 1);

  member->Release();  // the last use: the adapter still contains it
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(adapter->Unpin(member), nullptr);  // drops the containment: nothing holds it
  EXPECT_EQ(deleted, Names{"m"});
  EXPECT_EQ(adapter->Lookup(ZuIntern("m"), 0, -1, -1, 1, 1, ZynFilterAll, nullptr), nullptr);
  adapter->Release();
}

// "kept" has the test's use besides its containment and outlives the holder; "dropped" has the
// containment alone and goes with it, logged before the holder itself.
TEST(BrokerLifecycle, DeletingAContainerReleasesWhatItContains) {
  Names deleted;
  auto* holder = new LinkNode("holder", &deleted);
  holder->AddRef();
  auto* kept = new LinkNode("kept", &deleted);
  kept->AddRef();
  holder->Contain(kept);
  holder->Contain(new LinkNode("dropped", &deleted));

  holder->Release();
  EXPECT_EQ(deleted, (Names{"dropped", "holder"}));
  // The survivor forgot its deleted parent.
  EXPECT_EQ(kept->Parent(), nullptr);
  EXPECT_EQ(kept->Containments(), 0);
  kept->Release();
  EXPECT_EQ(deleted.back(), "kept");
}

TEST(BrokerLifecycle, TwoObjectsLinkingEachOtherAreCollectedOnce) {
  Names deleted;
  auto* a = new LinkNode("a", &deleted);
  auto* b = new LinkNode("b", &deleted);
  a->AddRef();
  a->Link(b);
  // b already has a as its parent, so the link back gives a none. It still counts as a link: after
  // the Release below each object is held just by the other, which plain counting would never
  // free.
  b->Link(a);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_EQ(a->Parent(), nullptr);  // no ring of parents

  a->Release();
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted, (Names{"b", "a"}));  // the last listed first
}

TEST(BrokerLifecycle, ACycleThatAnOutsideUseReachesSurvivesWithItsCounts) {
  Names deleted;
  auto* a = new LinkNode("a", &deleted);
  auto* b = new LinkNode("b", &deleted);
  auto* c = new LinkNode("c", &deleted);
  a->AddRef();
  // This use saves the cycle: b stays, b links c and c links a, so a remains reachable once its
  // own use is gone.
  b->AddRef();  // from outside the cycle
  a->Link(b);
  b->Link(c);
  c->Link(a);

  a->Release();
  EXPECT_TRUE(deleted.empty());
  // Each node still counts its one incoming link: a from c, b from a, c from b. A count left too
  // low here could let a later release free a node that is still linked.
  EXPECT_EQ(a->Links(), 1);
  EXPECT_EQ(b->Links(), 1);
  EXPECT_EQ(c->Links(), 1);
  for (ZynBase* node : {static_cast<ZynBase*>(a), static_cast<ZynBase*>(b),
                        static_cast<ZynBase*>(c)}) {
    EXPECT_TRUE(node->HasState(ZynStateWhite)) << node->Name()->Text();
    EXPECT_FALSE(node->HasState(ZynStateScanned | ZynStateDead)) << node->Name()->Text();
  }

  b->Release();  // the last outside reference: the whole cycle goes
  EXPECT_EQ(deleted.size(), 3u);
}

// Once a loses its use, a and b are held only by each other, while "outside" has b's link and the
// test's use. The collection has to give back that link without deleting its target.
TEST(BrokerLifecycle, ACollectionLeavesWhatTheGarbageLinksFromOutsideAlive) {
  Names deleted;
  auto* a = new LinkNode("a", &deleted);
  auto* b = new LinkNode("b", &deleted);
  auto* outside = new LinkNode("outside", &deleted);
  outside->AddRef();
  a->AddRef();
  a->Link(b);
  b->Link(a);
  b->Link(outside);

  a->Release();
  EXPECT_EQ(deleted, (Names{"b", "a"}));
  EXPECT_EQ(outside->Links(), 0);
  EXPECT_EQ(outside->Parent(), nullptr);
  outside->Release();
  EXPECT_EQ(deleted.back(), "outside");
}

// Containment and link are counted on a shared object, one each here, but neither makes the holder
// its parent. Both return to 0 with the holder, and the test's use keeps the object for the
// checks.
TEST(BrokerLifecycle, ASharedObjectIsNeverAdopted) {
  Names deleted;
  auto* holder = new LinkNode("function", &deleted);
  holder->AddRef();
  auto* shared = new LinkNode("long", &deleted);
  shared->SetState(ZynStateShared);
  shared->AddRef();
  holder->Contain(shared);
  holder->Link(shared);
  EXPECT_EQ(shared->Parent(), nullptr);
  EXPECT_EQ(shared->Containments(), 1);
  EXPECT_EQ(shared->Links(), 1);
  holder->Release();
  EXPECT_EQ(shared->Containments(), 0);
  EXPECT_EQ(shared->Links(), 0);
  shared->Release();
  EXPECT_EQ(deleted, (Names{"function", "long"}));
}

// Shutdown is separate from deletion: the member goes at once, while the holder stays until the
// test gives up its use.
TEST(BrokerLifecycle, ShutdownDropsWhatTheObjectHoldsAndLeavesItQuiet) {
  Names deleted;
  auto* holder = new LinkNode("holder", &deleted);
  holder->AddRef();
  holder->Contain(new LinkNode("member", &deleted));
  EXPECT_EQ(holder->Shutdown(), 0);
  EXPECT_EQ(deleted, Names{"member"});
  EXPECT_TRUE(holder->HasState(ZynStateQuiet));
  EXPECT_FALSE(holder->HasState(ZynStateKeep));
  holder->Release();
  EXPECT_EQ(deleted.back(), "holder");
}

TEST(BrokerLifecycle, UnpinnedMembersLeaveTheAdapterAndComeBackPinned) {
  Names deleted;
  auto* adapter = new ZynSimpleAdapter(nullptr, ZuIntern("A"), 0, 0);
  adapter->AddRef();
  auto* kept = new LinkNode("kept", &deleted);
  adapter->AddMember(kept);
  adapter->AddMember(new LinkNode("gone", &deleted));

  // Has to come before UnpinAll: without this use "kept" would be deleted along with "gone".
  kept->AddRef();
  adapter->UnpinAll();  // "gone" had only the containment: it is deleted
  EXPECT_EQ(deleted, Names{"gone"});
  EXPECT_TRUE(kept->HasState(ZynStateUnpinned));
  EXPECT_EQ(kept->Containments(), 0);
  // Unpin answers the member while it is alive, and null when dropping the containment deleted it,
  // as in the first test.
  EXPECT_EQ(adapter->Unpin(kept), kept);  // already unpinned

  // An unpinned member is still in the table: the lookup finds it, contains it again (0 to 1) and
  // hands the caller a use.
  ZynToplevel* found = adapter->Lookup(ZuIntern("kept"), 0, -1, -1, 1, 1, ZynFilterAll, nullptr);
  EXPECT_EQ(found, kept);
  EXPECT_FALSE(kept->HasState(ZynStateUnpinned));
  EXPECT_EQ(kept->Containments(), 1);
  EXPECT_EQ(adapter->Lookup(ZuIntern("gone"), 0, -1, -1, 1, 1, ZynFilterAll, nullptr), nullptr);
  // Gives back the lookup's use; otherwise the test's Release below would not be the last and
  // "kept" would not be deleted.
  ZynRelease(found);

  // An unpinned member that is deleted leaves the adapter's table.
  adapter->Unpin(kept);
  kept->Release();
  EXPECT_EQ(deleted.back(), "kept");
  EXPECT_EQ(adapter->Lookup(ZuIntern("kept"), 0, -1, -1, 1, 1, ZynFilterAll, nullptr), nullptr);
  adapter->Release();
}

TEST(BrokerLifecycle, KindFilters) {
  struct Case {
    // In these cases a filter digit F lets any digit through at its place, and another digit must
    // be equal: 0x3F passes 0x31 but stops 0x41.
    uint8_t filter, kind;
    bool passes;
  } cases[] = {
      {0xFF, 0x31, true},  {0x3F, 0x31, true},  {0x3F, 0x41, false}, {0x31, 0x31, true},
      {0x31, 0x32, false}, {0x8F, 0x80, true},  {0x9F, 0x80, false}, {0x8F, 0x8F, true},
  };
  // The casts make a failure print numbers; a uint8_t would be streamed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(ZynKindPasses(c.filter, c.kind), c.passes) << int(c.filter) << " " << int(c.kind);
  EXPECT_TRUE(ZynIsAdapterKind(0x80));
  EXPECT_TRUE(ZynIsAdapterKind(0x8F));
  EXPECT_FALSE(ZynIsAdapterKind(0x90));
  EXPECT_FALSE(ZynIsAdapterKind(0x7F));
  EXPECT_FALSE(ZynIsAdapterKind(0x10));
}

// --- Vectors ---------------------------------------------------------------

ZynToplevel* NewObject(const char* name) {
  auto* object = new ZynLibraryMember(ZuIntern(name), ZynKindConstant, 0, 0, 0);
  // This use belongs to the caller, who has to release it, so the counts expected below start from
  // 1.
  object->AddRef();
  return object;
}

TEST(BrokerVector, GrowsByDoublingThenByAQuarter) {
  ZynVector vector(false);
  std::vector<int32_t> capacities;
  for (int i = 0; i < 62; ++i) {
    vector.Append(nullptr);
    if (capacities.empty() || capacities.back() != vector.Capacity())
      capacities.push_back(vector.Capacity());
  }
  // Past 32 the step is a quarter of the capacity, rounded down: 32+8=40, 40+10=50, 50+12=62. The
  // 51st append makes the last step.
  EXPECT_EQ(capacities, (std::vector<int32_t>{2, 4, 8, 16, 32, 40, 50, 62}));
  EXPECT_EQ(vector.Count(), 62);
}

TEST(BrokerVector, OwningHandlesHoldOneUseOnEveryElement) {
  ZynToplevel* x = NewObject("x");
  {
    ZynVector owning(true);
    owning.Append(x);
    EXPECT_EQ(x->References(), 2);
    ZynVector second(owning, true);  // a second owning holder: no new use
    EXPECT_EQ(x->References(), 2);
    ZynVector viewer(owning, false);
    // The three handles share one block; the viewer counts as a holder but not as an owning one.
    EXPECT_EQ(owning.Block()->holders, 3);
    EXPECT_EQ(owning.Block()->owningHolders, 2);
  }
  EXPECT_EQ(x->References(), 1);
  {
    ZynVector plain(false);
    plain.Append(x);
    EXPECT_EQ(x->References(), 1);
    ZynVector owner(plain, true);  // the first owning holder takes the uses
    EXPECT_EQ(x->References(), 2);
  }
  EXPECT_EQ(x->References(), 1);
  x->Release();
}

TEST(BrokerVector, AppendingToASharedBlockLeavesTheOtherHandleAlone) {
  ZynToplevel* x = NewObject("x");
  ZynToplevel* y = NewObject("y");
  ZynVector first(true);
  first.Append(x);
  ZynVector second(first, true);
  ASSERT_EQ(first.Block(), second.Block());
  // The block has two holders, so the append moves this handle to a block of its own, which takes
  // its own uses of x and y.
  second.Append(y);
  EXPECT_NE(first.Block(), second.Block());
  EXPECT_EQ(first.Count(), 1);
  EXPECT_EQ(first.At(0), x);
  EXPECT_EQ(second.Count(), 2);
  EXPECT_EQ(x->References(), 3);  // one use per block with owning holders
  EXPECT_EQ(y->References(), 2);
  EXPECT_EQ(first.Equals(second), 0);
  // Equality goes by elements: both handles hold just x again, though in different blocks.
  second.RemoveAt(1);
  EXPECT_EQ(first.Equals(second), 1);

  ZynVector all(true);
  all.AppendAll(first);  // an empty vector shares the block
  EXPECT_EQ(all.Block(), first.Block());
  // "all" still shares the block of "first" here and has to part from it before growing; it ends
  // as x, x.
  all.AppendAll(second);
  EXPECT_EQ(all.Count(), 2);
  EXPECT_EQ(first.Count(), 1);
  // The handles are still in scope, so they are emptied by hand; their uses would otherwise show
  // in the count below.
  first.Clear();
  second.Clear();
  all.Clear();
  EXPECT_EQ(x->References(), 1);
  x->Release();
  y->Release();
}

TEST(BrokerVector, RemoveTakesTheLastOccurrence) {
  ZynToplevel* x = NewObject("x");
  ZynToplevel* y = NewObject("y");
  ZynVector vector(true);
  vector.Append(x);
  vector.Append(y);
  vector.Append(x);
  // The search answers index 2, not 0, and Remove takes that one, leaving x, y. x then has two
  // uses: the test's and that of the remaining element.
  EXPECT_EQ(vector.IndexOf(x), 2);
  EXPECT_EQ(vector.Remove(x), 1);
  ASSERT_EQ(vector.Count(), 2);
  EXPECT_EQ(vector.At(0), x);
  EXPECT_EQ(vector.At(1), y);
  EXPECT_EQ(x->References(), 2);

  // A miss is told by the result (0, null or -1) and leaves the elements as they were.
  ZynToplevel* absent = NewObject("absent");
  EXPECT_EQ(vector.Remove(absent), 0);
  EXPECT_EQ(vector.Count(), 2);
  EXPECT_EQ(vector.RemoveAt(5), nullptr);
  EXPECT_EQ(vector.IndexOf(absent), -1);
  vector.Clear();
  for (ZynToplevel* object : {x, y, absent}) {
    EXPECT_EQ(object->References(), 1);
    object->Release();
  }
}

}  // namespace

namespace {

// Covers three kinds of member: contained with a use, unpinned with a use, and contained without
// one, which is the one deleted.
TEST(BrokerLifecycle, AdapterShutdownLetsGoOfItsMembers) {
  Names deleted;
  auto* adapter = new ZynSimpleAdapter(nullptr, ZuIntern("A"), 0, 0);
  adapter->AddRef();
  auto* pinned = new LinkNode("pinned", &deleted);
  auto* unpinned = new LinkNode("unpinned", &deleted);
  pinned->AddRef();
  unpinned->AddRef();
  adapter->AddMember(pinned);
  adapter->AddMember(unpinned);
  adapter->AddMember(new LinkNode("only", &deleted));
  adapter->Unpin(unpinned);

  adapter->Shutdown();
  EXPECT_EQ(deleted, Names{"only"});
  for (LinkNode* survivor : {pinned, unpinned}) {
    // The survivors may keep no tie to the adapter, since its use is given up before theirs.
    EXPECT_EQ(survivor->Parent(), nullptr);
    EXPECT_EQ(survivor->Containments(), 0);
    EXPECT_FALSE(survivor->HasState(ZynStateUnpinned));
  }
  adapter->Release();
  pinned->Release();
  unpinned->Release();
  EXPECT_EQ(deleted, (Names{"only", "pinned", "unpinned"}));
}

}  // namespace
