#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zyncallplan.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynobjectbinding.h"
#include "tests/broker/broker_fixture.h"
#include "tests/broker/mixin_fixture.h"

namespace {

ZuMixinId MixinA("ZU:Test.Binding.A");
ZuMixinId MixinB("ZU:Test.Binding.B");
ZuMixinId MixinC("ZU:Test.Binding.C");
ZuMixinId MixinD("ZU:Test.Binding.D");

std::vector<std::string> g_log;

// A class's own mixin: logs what the binding asks of it and adds one
// member.
class OwnMixin : public ZynBindingMixin {
public:
  OwnMixin(ZuExtensible* principal, std::string tag, bool storage, ZynToplevel* adds)
      : ZynBindingMixin(), tag_(std::move(tag)), storage_(storage), adds_(adds) {
    SetPrincipal(principal);
  }
  void AddMembers(ZynMixinBinding*, intptr_t, ZynVector& members, ZuAtom* name,
                  bool caseInsensitive, bool, uint8_t filter) override {
    if (adds_ && ZynKindPasses(filter, adds_->Kind()) &&
        (!name || ZynNamesMatch(adds_->Name(), name, caseInsensitive)))
      members.Append(adds_);
  }
  int32_t NeedsStorage() override { return storage_; }
  void InitStorage(intptr_t data, void* instance, intptr_t* word) override {
    g_log.push_back(tag_ + ".init");
    *word = data + reinterpret_cast<intptr_t>(instance);
  }
  void FreeStorage(intptr_t, intptr_t* word) override {
    g_log.push_back(tag_ + ".free");
    *word = 0;
  }
  intptr_t CreateData(ZynMixinBinding*, int32_t index) override {
    g_log.push_back(tag_ + ".data#" + std::to_string(index));
    return 100 * (index + 1);
  }
  void ReleaseData(intptr_t data) override {
    g_log.push_back(tag_ + ".release#" + std::to_string(data));
  }

private:
  std::string tag_;
  bool storage_;
  ZynToplevel* adds_;  // held by the test
};

// The peer system's mixin of the same identifier.
class PeerMixin : public ZynPeerBindingMixin {
public:
  PeerMixin(ZuExtensible* principal, ZynToplevel* adds) : adds_(adds) { SetPrincipal(principal); }
  void AddMembers(ZynMixinBinding*, ZynBindingMixin*, intptr_t, ZynVector& members, ZuAtom* name,
                  bool caseInsensitive, bool, uint8_t) override {
    if (!name || ZynNamesMatch(adds_->Name(), name, caseInsensitive)) members.Append(adds_);
  }
  int32_t NeedsStorage(ZynBindingMixin*) override { return 1; }
  void InitStorage(ZynBindingMixin*, intptr_t data, void*, intptr_t* word) override {
    g_log.push_back("peer.init");
    *word = data;
  }
  void FreeStorage(ZynBindingMixin*, intptr_t, intptr_t* word) override {
    g_log.push_back("peer.free");
    *word = 0;
  }
  intptr_t CreateData(ZynMixinBinding*, ZynBindingMixin* own, int32_t index) override {
    g_log.push_back(std::string("peer.data#") + std::to_string(index) + (own ? "+own" : ""));
    return 7;
  }
  void ReleaseData(ZynBindingMixin*, intptr_t data) override {
    g_log.push_back("peer.release#" + std::to_string(data));
  }

private:
  ZynToplevel* adds_;
};

// Adapters "Own" (system 0x100) with the class K and "Peer" (0x200). K
// names A first, then B and C; its own mixins A (with storage, adding
// "FromA"), B (no storage) and C (storage) are registered under "/Own/K";
// the peer has only A (storage, adding "FromPeer").
class MixinBindingTest : public BrokerTest {
protected:
  void SetUp() override {
    BrokerTest::SetUp();
    g_log.clear();
    broker = Configure("");
    own = AddTestAdapter(broker, "Own", 0x100);
    peer = AddTestAdapter(broker, "Peer", 0x200);
    k = new TestClass("K", 0x100);
    own->AddMember(k);
    k->first_ = &MixinA;
    k->collected_ = {&MixinB, &MixinC};
    ownMember = k->AddMember(new TestMember("Own1", ZynKindFunction));
    fromA = Keep(new TestMember("FromA", ZynKindFunction));
    fromPeer = Keep(new TestMember("FromPeer", ZynKindFunction));
    RegisterOwn(MixinA, "A", true, fromA);
    RegisterOwn(MixinB, "B", false, nullptr);
    RegisterOwn(MixinC, "C", true, nullptr);
    ZynToplevel* peerAdds = fromPeer;
    DefaultMixinOf(broker)->Register(
        MixinA, ZuIntern("/Peer"),
        new TestFactory([peerAdds](ZuExtensible* p) { return new PeerMixin(p, peerAdds); }, nullptr));
  }
  void TearDown() override {
    for (ZynBase* object : kept_) object->Release();
    BrokerTest::TearDown();
  }
  ZynToplevel* Keep(ZynToplevel* object) {
    object->AddRef();
    kept_.push_back(object);
    return object;
  }
  void RegisterOwn(ZuMixinId& id, const char* tag, bool storage, ZynToplevel* adds) {
    std::string name = tag;
    DefaultMixinOf(broker)->Register(
        id, ZuIntern("/Own/K"),
        new TestFactory(
            [name, storage, adds](ZuExtensible* p) { return new OwnMixin(p, name, storage, adds); },
            nullptr));
  }
  static std::vector<std::string> Names(const ZynVector& members) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < members.Count(); ++i)
      names.push_back(members.At(i) ? members.At(i)->Name()->Text() : "<none>");
    return names;
  }

  ZynBroker* broker = nullptr;
  ZynSimpleAdapter *own = nullptr, *peer = nullptr;
  TestClass* k = nullptr;
  ZynToplevel *ownMember = nullptr, *fromA = nullptr, *fromPeer = nullptr;
  std::vector<ZynBase*> kept_;
};

ZuMixinId* const RequireA[] = {&MixinA, nullptr};
ZuMixinId* const RequireD[] = {&MixinD, nullptr};
ZuMixinId* const AcceptC[] = {&MixinC, nullptr};
ZuMixinId* const AllowC[] = {&MixinC, nullptr};

// A pair is taken when the peer implements the mixin or the caller
// accepts it alone; storage words number the own mixins first, then the
// peer's; each object's words are filled and given back by their mixins,
// and the data words end with the binding.
TEST_F(MixinBindingTest, ObtainTakesPairsAndNumbersTheirStorage) {
  ZynMixinBinding* binding = ZynMixinBinding::Obtain(k, peer, RequireA, nullptr, AcceptC, 0);
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->MixinCount(), 2);  // A and C; B has no peer and is not accepted
  EXPECT_EQ(binding->StorageCount(), 3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"A.data#0", "C.data#1", "peer.data#2+own"}));

  g_log.clear();
  intptr_t storage[3] = {0, 0, 0};
  binding->InitObject(reinterpret_cast<void*>(5), storage);
  EXPECT_EQ(storage[0], 105);
  EXPECT_EQ(storage[1], 205);
  EXPECT_EQ(storage[2], 7);
  binding->FreeObject(storage);
  EXPECT_EQ(storage[0] + storage[1] + storage[2], 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"A.init", "peer.init", "C.init", "A.free", "peer.free",
                                             "C.free"}));

  g_log.clear();
  binding->Release();
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"A.release#100", "peer.release#7", "C.release#200"}));
}

// No binding: a peer of the class's own system, a required mixin that is
// not taken (nothing is created then), or one the allowed list leaves out.
TEST_F(MixinBindingTest, ObtainGivesNoneWhenARequirementFails) {
  auto* sibling = new TestClass("Sibling", 0x100);
  own->AddMember(sibling);
  EXPECT_EQ(ZynMixinBinding::Obtain(k, sibling, nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(ZynMixinBinding::Obtain(k, peer, RequireD, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(ZynMixinBinding::Obtain(k, peer, RequireA, AllowC, AcceptC, 0), nullptr);
  EXPECT_TRUE(g_log.empty());

  ZynMixinBinding* onlyC = ZynMixinBinding::Obtain(k, peer, nullptr, AllowC, AcceptC, 0);
  ASSERT_NE(onlyC, nullptr);
  EXPECT_EQ(onlyC->MixinCount(), 1);
  EXPECT_EQ(onlyC->StorageCount(), 1);
  onlyC->Release();
}

// Object bindings nest: only the outermost holds the class and enters the
// sub-contexts.
TEST_F(MixinBindingTest, NestingHoldsTheClassOnce) {
  ZynMixinBinding* binding = ZynMixinBinding::Obtain(k, nullptr, nullptr, nullptr, nullptr, 0);
  ZynMixinBinding* sub = ZynMixinBinding::Obtain(k, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(binding, nullptr);
  ASSERT_NE(sub, nullptr);
  binding->AddSubContext(sub);
  const int32_t before = k->References();
  binding->Enter();
  binding->Enter();
  EXPECT_EQ(k->References(), before + 2);  // the binding's and its sub-context's
  EXPECT_EQ(sub->Nesting(), 1);
  binding->Leave();
  EXPECT_EQ(k->References(), before + 2);
  binding->Leave();
  binding->Leave();  // one too many changes nothing
  EXPECT_EQ(k->References(), before);
  EXPECT_EQ(sub->Nesting(), 0);
  sub->Release();
  binding->Release();
}

// The class's members come first, then each pair's contributions, own
// before peer; a search answers the first of them.
TEST_F(MixinBindingTest, MembersAreTheClassesThenTheMixinsContributions) {
  ZynMixinBinding* binding = ZynMixinBinding::Obtain(k, peer, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(Names(binding->Members(1, ZynFilterAll)),
            (std::vector<std::string>{"Own1", "FromA", "FromPeer"}));
  for (const char* name : {"Own1", "froma", "FromPeer"}) {
    ZynToplevel* found = binding->FindMember(ZuIntern(name), 1, 1, 0, ZynFilterAll);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_TRUE(ZynNamesMatch(found->Name(), ZuIntern(name), 1));
    found->Release();
  }
  EXPECT_EQ(binding->FindMember(ZuIntern("froma"), 0, 1, 0, ZynFilterAll), nullptr);
  binding->Release();
}

// A name in use by another entry's target of a matching kind, by a
// sub-context or by a member of a reserved class gets a number after its
// digits are cut off.
TEST_F(MixinBindingTest, UniqueNamesCountOnFromTheirDigits) {
  ZynMixinBinding* binding = ZynMixinBinding::Obtain(k, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(binding, nullptr);
  ZynMemberEntry* item = binding->AddEntry(nullptr, Keep(new TestMember("Item", ZynKindFunction)));
  binding->AddEntry(nullptr, Keep(new TestMember("Item1", ZynKindFunction)));
  binding->AddEntry(nullptr, Keep(new TestMember("Next9", ZynKindFunction)));
  auto* reserved = new TestClass("Reserved", 0x100);
  own->AddMember(reserved);
  reserved->AddMember(new TestMember("Taken", ZynKindFunction));
  binding->AddReservedClass(reserved);
  auto* subClass = new TestClass("Sub", 0x100);
  own->AddMember(subClass);
  ZynMixinBinding* sub = ZynMixinBinding::Obtain(subClass, nullptr, nullptr, nullptr, nullptr, 0);
  binding->AddSubContext(sub);
  sub->Release();

  struct Case {
    const char* name;
    bool caseInsensitive;
    uint8_t filter;
    const ZynMemberEntry* entry;
    const char* expected;
  };
  const Case cases[] = {
      {"Free", 0, ZynFilterAll, nullptr, "Free"},
      {"Item", 0, ZynFilterAll, nullptr, "Item2"},
      {"Item1", 0, ZynFilterAll, nullptr, "Item2"},
      {"Item", 0, ZynFilterAll, item, "Item"},  // its own entry does not count
      {"Next9", 0, ZynFilterAll, nullptr, "Next10"},
      {"item", 1, ZynFilterAll, nullptr, "item2"},
      {"item", 0, ZynFilterAll, nullptr, "item"},
      {"Item", 0, 0x4F, nullptr, "Item"},  // the entries are functions
      {"Taken", 0, ZynFilterAll, nullptr, "Taken1"},
      {"Sub", 0, ZynFilterAll, nullptr, "Sub1"},
  };
  for (const Case& c : cases) {
    ZuAtom* unique = binding->UniqueName(ZuIntern(c.name), c.caseInsensitive, c.filter, c.entry);
    EXPECT_STREQ(unique->Text(), c.expected) << c.name;
  }
  binding->Release();
}

ZuAtom* RenameStop(ZynToplevel* source, intptr_t) {
  return std::string(source->Name()->Text()) == "Stop" ? ZuIntern("Halt") : source->Name();
}

// Entries map onto the mapped class's members of their (function-given)
// names; an entry without such a member goes; every member of the mapped
// class that no entry targets gets one; the entries end in sort order.
TEST_F(MixinBindingTest, MapMembersMapsAddsAndSorts) {
  auto* mapped = new TestClass("Mapped", 0x200);
  peer->AddMember(mapped);
  mapped->AddMember(new TestMember("Run", ZynKindFunction, 3));
  mapped->AddMember(new TestMember("Size", ZynKindProperty, 1));
  mapped->AddMember(new TestMember("Extra", ZynKindFunction, 2));
  mapped->AddMember(new TestMember("Halt", ZynKindFunction, 4));
  mapped->AddMember(new TestMember("Own1", ZynKindProperty, 5));  // another kind than K's

  ZynMixinBinding* binding = ZynMixinBinding::Obtain(k, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(binding, nullptr);
  binding->SetMappedClass(mapped);
  for (const char* name : {"Run", "Stop", "Gone"})
    binding->AddEntry(Keep(new TestMember(name, ZynKindFunction)), nullptr);
  binding->AddEntry(Keep(new TestMember("Size", ZynKindProperty)), nullptr);
  binding->AddEntry(ownMember, nullptr);  // "Own1", a function

  binding->MapMembers(0, 1, &RenameStop, 0);
  std::vector<std::string> mapping;
  for (const ZynMemberEntry* entry : binding->Entries())
    mapping.push_back(std::string(entry->source ? entry->source->Name()->Text() : "<none>") +
                      "->" + entry->target->Name()->Text());
  EXPECT_EQ(mapping, (std::vector<std::string>{"Size->Size", "<none>->Extra", "Run->Run",
                                               "Stop->Halt", "<none>->Own1"}));
  binding->Release();
}

// A binding gives back the call plans its entries hold.
TEST_F(MixinBindingTest, EntriesGiveBackTheirPlans) {
  auto* function = new ZynCodedFunction(ZuIntern("Noop"), nullptr, false, false, 0,
                                        reinterpret_cast<void*>(&g_log), 0);
  Keep(function);
  const int32_t before = function->References();
  ZynCallPlan* plan = nullptr;
  ZynVector sources(false);
  ASSERT_EQ(ZynBuildCallPlan(&plan, function, nullptr, &sources, nullptr, nullptr, 0, nullptr, 0),
            nullptr);
  EXPECT_GT(function->References(), before);

  ZynMixinBinding* binding = ZynMixinBinding::Obtain(k, nullptr, nullptr, nullptr, nullptr, 0);
  ZynMemberEntry* entry = binding->AddEntry(function, nullptr);
  entry->words[0] = reinterpret_cast<intptr_t>(plan);
  entry->holds[0] = ZynEntryHoldsPlan;
  binding->Release();
  EXPECT_EQ(function->References(), before);
}

// An object binding enters its mixin binding and has the mixins fill its
// storage words for the instance (from the member index on); releasing it
// gives the words back, hands the instance back by its mode and leaves the
// binding, with or without an instance, so the class is no longer held.
TEST_F(MixinBindingTest, AnObjectBindingKeepsStorageOverItsMixinBinding) {
  ZynMixinBinding* binding = ZynMixinBinding::Obtain(k, peer, RequireA, nullptr, AcceptC, 0);
  ASSERT_NE(binding, nullptr);
  const int32_t classUses = k->References();
  auto* instance = reinterpret_cast<void*>(5);
  {
    ZynObjectBinding self;
    g_log.clear();
    self.Set(binding, instance, 0, ZynBindingReleases);
    EXPECT_EQ(self.Class(), k);
    EXPECT_EQ(binding->Nesting(), 1);
    EXPECT_EQ(k->References(), classUses + 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.init", "peer.init", "C.init"}));
    EXPECT_EQ(self.StorageWord(0), 105);
    EXPECT_EQ(self.StorageWord(1), 205);
    EXPECT_EQ(self.StorageWord(2), 7);
    EXPECT_EQ(self.StorageWord(3), 0);

    // Binding again lets go of the words and the instance held before
    // without handing the instance back; the words below the member index
    // stay unfilled.
    g_log.clear();
    self.Set(binding, instance, 1, ZynBindingReleases);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.free", "peer.free", "C.free", "peer.init",
                                               "C.init"}));
    EXPECT_EQ(k->released, 0);
    EXPECT_EQ(binding->Nesting(), 1);
    EXPECT_EQ(self.StorageWord(0), 0);
    EXPECT_EQ(self.StorageWord(1), 205);

    g_log.clear();
    self.Release(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"peer.free", "C.free"}));
    EXPECT_EQ(k->released, 1);
    EXPECT_EQ(self.Instance(), nullptr);
    EXPECT_EQ(binding->Nesting(), 0);
    EXPECT_EQ(k->References(), classUses);
    EXPECT_EQ(self.Binding(), binding);  // still held

    self.Set(binding, nullptr, 0, ZynBindingReleases);
    self.Release(false);
    EXPECT_EQ(binding->Nesting(), 0);
    EXPECT_EQ(k->References(), classUses);
    EXPECT_EQ(k->released, 1);
  }
  // The object binding held its own reference: the caller's is the last.
  g_log.clear();
  binding->Release();
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"A.release#100", "peer.release#7", "C.release#200"}));
}

// Made from an instance and its class, an object binding obtains the
// class's own mixin binding (no peer: no mixin is taken) and holds it.
TEST_F(MixinBindingTest, AnObjectBindingOfAClassObtainsItsBinding) {
  const int32_t classUses = k->References();
  {
    ZynObjectBinding self(reinterpret_cast<void*>(9), k);
    ASSERT_NE(self.Binding(), nullptr);
    EXPECT_EQ(self.Class(), k);
    EXPECT_EQ(self.Binding()->MixinCount(), 0);
    EXPECT_EQ(self.Binding()->Nesting(), 1);
    EXPECT_EQ(self.Instance(), reinterpret_cast<void*>(9));
    EXPECT_EQ(self.Mode(), ZynBindingKeeps);
  }
  EXPECT_EQ(k->References(), classUses);
  EXPECT_EQ(k->released, 0);
}

}  // namespace
