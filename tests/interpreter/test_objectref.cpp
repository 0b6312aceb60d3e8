/*
 * Exercises the table of object records directly, without p-code, using symbols built by hand and
 * handles that are either plain numbers or addresses of real instance data. The first tests cover
 * hashing, look-up, rebinding and release; the later ones link instances through their data slots
 * and follow searches and destruction along those links. Callbacks placed in the object reference
 * services record what the table reports. SetUp saves the global services and counts, and TearDown
 * frees what the test made, compares the counts and puts the services back.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "interpreter/bievobject.h"
#include "symbols/bibaseclass.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym.h"
#include "symbols/bitypes.h"
#include "symbols/bivalue.h"

// The table of object references: look-up by handle, rebinding, release,
// the searches over instance data, and the destruction of instances.

namespace {

// Supplies classes, members and instances, and checks after each test that no record and no
// allocator block is left. A test must release its records; symbols passed to Keep are freed for
// it.
class ObjectRefTest : public testing::Test {
protected:
  void SetUp() override {
    // Both sets of services are saved before InstallObjectReferences and the tests change them, so
    // TearDown can restore the state from before.
    previousEngine_ = ZuGetEngineServices();
    previousServices_ = GetObjectRefServices();
    InstallObjectReferences();
    // Records freed by earlier tests would otherwise be counted in the baseline, and could be
    // handed out again in the middle of a test.
    FreeObjectRefFreeList();
    deletes.clear();
    exposed.clear();
    // Created before the block count is taken, so its blocks belong to the baseline. TearDown must
    // for that reason free it after the comparison and not before.
    module_ = NewSymbol("mod", kSymbolModule);
    liveRefs_ = LiveObjectRefCount();
    liveBlocks_ = ZuLiveBlockCount();
  }

  void TearDown() override {
    // The free list goes before the record check, because a freed record counts as live until
    // then. The symbols follow, and after them the allocator blocks can be compared.
    FreeObjectRefFreeList();
    EXPECT_EQ(Records(), 0) << "object references left";
    for (BiSymbol* symbol : symbols_) FreeSymbol(symbol);
    EXPECT_EQ(ZuLiveBlockCount(), liveBlocks_) << "allocator blocks leaked";
    FreeSymbol(module_);
    GetObjectRefServices() = previousServices_;
    ZuSetEngineServices(previousEngine_);
  }

  // Records allocated since the test began (others' records are not counted).
  int32_t Records() const { return LiveObjectRefCount() - liveRefs_; }

  BiSymbol* Keep(BiSymbol* symbol) {
    symbols_.push_back(symbol);
    return symbol;
  }

  BiSymbol* Class(const char* name, uint32_t classFlags = 0) {
    BiSymbol* symbol = Keep(NewSymbol(name, kSymbolType));
    symbol->typeCode = kTypeObject;
    // A variable of a class type holds a pointer to a record, so its size is that of a pointer
    // whatever the instance needs.
    symbol->size = static_cast<int32_t>(sizeof(void*));
    symbol->flags = kFlagDefined;
    symbol->classFlags = classFlags;
    symbol->module = module_;
    return symbol;
  }

  // A member variable of the class at that offset, holding objects of the
  // type (an Object, or an array of objects held in place).
  BiSymbol* Member(BiSymbol* owner, BiSymbol* type, intptr_t offset, int32_t elements = 0) {
    // With `elements` at 0 the member is a single Object. With 3 it is an array held in place, of
    // 3 pointers, which is 24 bytes when pointers take 8.
    BiSymbol* member = Keep(NewSymbol("m", kSymbolVariable));
    member->typeCode = elements ? kTypeArray : kTypeObject;
    member->typeSymbol = type;
    member->flags = kFlagDefined | (elements ? kFlagArrayInPlace : 0);
    member->storageClass = kStorageMember;
    member->size = static_cast<int32_t>(sizeof(void*)) * (elements ? elements : 1);
    member->kindWords.variable.offset = offset;
    // The member is put at the head of the list, so members are linked in the reverse of the order
    // in which a test adds them.
    member->sibling = owner->kindWords.type.memberVariables;
    owner->kindWords.type.memberVariables = member;
    return member;
  }

  // An instance of the class with room for n references, of one use.
  static ObjectRef* Instance(BiSymbol* classSymbol, int32_t references = 1) {
    return NewClassInstance(classSymbol, references * static_cast<int32_t>(sizeof(void*)), nullptr);
  }

  static ObjectRef*& Slot(ObjectRef* instance, int32_t index) {
    // The handle is the address of the instance data, read here as an array of references. The
    // index must be below the number given to Instance. Writing a slot changes no count: the use
    // that the writer holds passes to the slot.
    return reinterpret_cast<ObjectRef**>(instance->handle)[index];
  }

  // What the delete callback saw while it ran. It is copied at that moment because the count and
  // its flags change once the destruction goes on.
  struct DeleteSeen {
    ObjectRef* ref;
    uint32_t uses;
    bool destroying;
  };
  // Static because the callbacks are lambdas without captures and cannot reach the fixture object.
  // SetUp clears both lists.
  static inline std::vector<DeleteSeen> deletes;
  static inline std::vector<ObjectRef*> exposed;

  BiSymbol* module_ = nullptr;

private:
  static void FreeSymbol(BiSymbol* symbol) {
    // The name is a block of its own and has to go before the symbol that points to it.
    ZuFree(symbol->name);
    ZuFree(symbol);
  }

  std::vector<BiSymbol*> symbols_;
  ZuEngineServices previousEngine_{};
  ObjectRefServices previousServices_{};
  int64_t liveBlocks_ = 0;
  int32_t liveRefs_ = 0;
};

// Handles that share a bucket, found by the hash itself.
std::vector<uintptr_t> HandlesOfOneBucket(size_t count) {
  // With 101 buckets the search must end: two handles of one bucket turn up after 102 tries at the
  // latest. In fact the first two already match: 0x1000 and 0x1008 both give 128 after the shift,
  // and 128 % 101 is bucket 27.
  std::map<uint32_t, std::vector<uintptr_t>> byBucket;
  for (uintptr_t handle = 0x1000;; handle += 8) {
    std::vector<uintptr_t>& handles = byBucket[ObjectRefBucket(handle)];
    handles.push_back(handle);
    if (handles.size() == count) return handles;
  }
}

TEST_F(ObjectRefTest, BucketIsTheSquareOfTheLowWordShiftedModulo101) {
  for (uintptr_t handle : {uintptr_t{1}, uintptr_t{0x12345}, uintptr_t{0xFFFFFFFF},
                           uintptr_t{0x7F0012345678}}) {
    // Just the low 32 bits take part and their square wraps. For 0x12345 the square is 5559939225,
    // which wraps to 1264971929; shifted by 17 that is 9650, and 9650 % 101 is 55. For 0xFFFFFFFF
    // it wraps to 1, which gives bucket 0.
    const uint32_t low = static_cast<uint32_t>(handle);
    EXPECT_EQ(ObjectRefBucket(handle), ((low * low) >> 17) % 101) << handle;
  }
  // The two handles differ above bit 31 alone, so they must share a bucket.
  EXPECT_EQ(ObjectRefBucket(0x100000001234), ObjectRefBucket(0x1234));
}

TEST_F(ObjectRefTest, RecordsOfOneBucketStaySeparateAndTheNewerIsFoundFirst) {
  BiSymbol* c = Class("C");
  const std::vector<uintptr_t> handles = HandlesOfOneBucket(2);
  ObjectRef* first = FindOrCreateObjectRef(handles[0], c);
  ObjectRef* second = FindOrCreateObjectRef(handles[1], c);
  // The same handle and class give back the existing record; a second one would break the identity
  // of the object.
  ObjectRef* again = FindOrCreateObjectRef(handles[1], c);
  ASSERT_NE(first, second);
  EXPECT_EQ(again, second);
  EXPECT_EQ(FindObjectRef(handles[0], nullptr), first);
  EXPECT_EQ(FindObjectRef(handles[1], nullptr), second);
  // The older record lies behind the newer one in the chain, so this look-up has to walk past a
  // record that does not match.
  EXPECT_EQ(FindOrCreateObjectRef(handles[0], c), first);
  // One handle under two classes: two records, the newer found first.
  ObjectRef* other = FindOrCreateObjectRef(handles[0], Class("D"));
  // FindOrCreateObjectRef compares the class as well as the handle, while FindObjectRef goes by
  // the handle and returns the first match.
  EXPECT_NE(other, first);
  EXPECT_EQ(FindObjectRef(handles[0], nullptr), other);
  for (ObjectRef* ref : {first, second, other}) ReleaseObjectRef(ref, false);
  EXPECT_EQ(FindObjectRef(handles[0], nullptr), nullptr);
}

// Far more records than the first 101 buckets hold: the table grows, every
// record is found again, the newer of one handle's records first, and all
// go out again.
TEST_F(ObjectRefTest, ManyRecordsAreFoundAndReleasedAsTheTableGrows) {
  BiSymbol* c = Class("C");
  // This is 0x1000, below the 0x100000 where the other handles begin, so the two records that
  // share it stay apart from the rest.
  const uintptr_t shared = HandlesOfOneBucket(1)[0];
  ObjectRef* older = FindOrCreateObjectRef(shared, c);
  ObjectRef* newer = FindOrCreateObjectRef(shared, Class("D"));
  std::vector<ObjectRef*> refs;
  // Handles 16 apart, from 0x100000 to 0x14E1F0 for the last index, 19999.
  auto handleOf = [](size_t i) { return uintptr_t{0x100000} + 16 * i; };
  for (size_t i = 0; i < 20000; ++i) refs.push_back(FindOrCreateObjectRef(handleOf(i), c));
  // Growing moves records to other buckets. It has to keep the order of records with the same
  // handle, or the older one would be found here.
  EXPECT_EQ(FindObjectRef(shared, nullptr), newer);
  EXPECT_EQ(FindOrCreateObjectRef(shared, c), older);
  // Misses are counted and checked once, so a broken table gives one failure and not thousands.
  size_t lost = 0;
  for (size_t i = 0; i < refs.size(); ++i) lost += FindObjectRef(handleOf(i), nullptr) != refs[i];
  EXPECT_EQ(lost, 0u);
  // Takes out every second record first, so that the remaining ones are looked up in chains with
  // gaps. If one were lost, FindOrCreateObjectRef would make a new record, which differs from
  // refs[i] and is counted.
  for (size_t i = 0; i < refs.size(); i += 2) ReleaseObjectRef(refs[i], false);
  for (size_t i = 1; i < refs.size(); i += 2) {
    lost += FindOrCreateObjectRef(handleOf(i), c) != refs[i];
    ReleaseObjectRef(refs[i], false);
  }
  EXPECT_EQ(lost, 0u);
  EXPECT_EQ(FindObjectRef(handleOf(0), nullptr), nullptr);
  EXPECT_EQ(FindObjectRef(shared, nullptr), newer);
  ReleaseObjectRef(newer, false);
  ReleaseObjectRef(older, false);
  EXPECT_EQ(FindObjectRef(shared, nullptr), nullptr);
}

TEST_F(ObjectRefTest, RecordWithoutHandleIsInNoBucket) {
  BiSymbol* c = Class("C");
  // Handle 0 means a record without an instance. Such records are not hashed, so each request
  // makes a new one and it can be released through its pointer alone.
  ObjectRef* empty = FindOrCreateObjectRef(0, c);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(FindObjectRef(0, nullptr), nullptr);
  ObjectRef* another = FindOrCreateObjectRef(0, c);  // never the same one
  EXPECT_NE(another, empty);
  ReleaseObjectRefsOfClass(c);  // reaches hashed records only
  // Both records survive the release by class, so the test has to release them one by one.
  EXPECT_EQ(Records(), 2);
  ReleaseObjectRef(empty, false);
  ReleaseObjectRef(another, false);
}

// The list was emptied in SetUp, so the record released here is the one that must come back. Its
// old count of 7 and its ownership flag may not show through.
TEST_F(ObjectRefTest, FreedRecordsAreReusedZeroed) {
  BiSymbol* c = Class("C");
  ObjectRef* ref = FindOrCreateObjectRef(0x5000, c);
  ref->count = 7 | ObjectRefOwnsInstance;
  ReleaseObjectRef(ref, false);
  EXPECT_EQ(FindObjectRef(0x5000, nullptr), nullptr);
  ObjectRef* reused = FindOrCreateObjectRef(0x6000, c);
  EXPECT_EQ(reused, ref);
  EXPECT_EQ(reused->count, 0u);
  EXPECT_EQ(reused->handle, 0x6000u);
  ReleaseObjectRef(reused, false);
}

TEST_F(ObjectRefTest, PartReferencesFindTheirObjectByKeyOrPartHandle) {
  BiSymbol* c = Class("C");
  BiSymbol* part = Class("P");
  ObjectRef* ref = FindOrCreateObjectRef(0x7000, c);
  // The entries follow the header in one block, hence the size of the header plus two entries.
  // Entry 0 stays zeroed, so the search has to go past it to entry 1.
  auto* parts = static_cast<PartReferences*>(
      ZuCalloc(1, sizeof(PartReferences) + 2 * sizeof(PartReferenceEntry)));
  parts->count = 2;
  parts->Entries()[1] = {0x7100, nullptr, 0x7200, part, 0, PartReferenceMark};
  // From here the record owns the block, and releasing the record frees it.
  ref->partReferences = parts;
  for (uintptr_t handle : {uintptr_t{0x7100}, uintptr_t{0x7200}}) {
    BiSymbol* found = nullptr;
    EXPECT_EQ(FindObjectRef(handle, &found), ref) << handle;
    EXPECT_EQ(found, part);
  }
  EXPECT_EQ(FindObjectRef(0x7300, nullptr), nullptr);
  ReleaseObjectRef(ref, false);  // frees the part block
}

// Rebinding has three outcomes: the same handle changes nothing, an unused handle moves the
// record, and a handle that has a record returns that one and frees the first. Callers must go on
// with the returned pointer.
TEST_F(ObjectRefTest, RebindMovesTheRecordOrJoinsTheOneOfTheNewHandle) {
  BiSymbol* c = Class("C");
  ObjectRef* moved = FindOrCreateObjectRef(0x8000, c);
  EXPECT_EQ(RebindObjectRef(moved, 0x8000, c), moved);
  EXPECT_EQ(RebindObjectRef(moved, 0x8100, c), moved);
  EXPECT_EQ(FindObjectRef(0x8000, nullptr), nullptr);
  EXPECT_EQ(FindObjectRef(0x8100, nullptr), moved);

  ObjectRef* existing = FindOrCreateObjectRef(0x8200, c);
  // `moved` goes to the free list in this call and may not be used afterwards.
  EXPECT_EQ(RebindObjectRef(moved, 0x8200, c), existing);
  EXPECT_EQ(FindObjectRef(0x8100, nullptr), nullptr);
  EXPECT_EQ(Records(), 2);  // the moved record is on the free list
  ReleaseObjectRef(existing, false);
}

TEST_F(ObjectRefTest, RegistryRecordsAreExposedToTheBrokerWhileHashed) {
  // Stands in for the broker with a plain list, so that registering a record twice would show as a
  // duplicate entry.
  GetObjectRefServices().registerExposure = [](ObjectRef* ref) { exposed.push_back(ref); };
  GetObjectRefServices().unregisterExposure = [](ObjectRef* ref) {
    std::erase(exposed, ref);
  };
  BiSymbol* registry = Class("R");
  registry->flags |= kFlagExternal;
  ObjectRef* native = FindOrCreateObjectRef(0x9000, registry);
  ObjectRef* basic = FindOrCreateObjectRef(0x9100, Class("C"));
  EXPECT_EQ(exposed, std::vector<ObjectRef*>{native});
  RebindObjectRef(native, 0x9200, registry);
  // After the move the record is listed once, not twice and not missing. The record of the BASIC
  // class does not appear, since its class lacks kFlagExternal.
  EXPECT_EQ(exposed, std::vector<ObjectRef*>{native});
  ReleaseObjectRef(native, false);
  EXPECT_TRUE(exposed.empty());
  ReleaseObjectRef(basic, false);
}

TEST_F(ObjectRefTest, ReleaseWithKeepLeavesAnEmptyRecord) {
  ObjectRef* form = FindOrCreateObjectRef(0xA000, Class("F", kClassForm));
  ObjectRefAddUse(form);
  // With `true` the instance is detached but the record and its use stay, so variables that point
  // to it now read as Nothing. The call with `false` then frees the record.
  ReleaseObjectRef(form, true);
  EXPECT_EQ(form->handle, 0u);
  EXPECT_EQ(ObjectRefUses(form), 1u);
  EXPECT_EQ(FindObjectRef(0xA000, nullptr), nullptr);
  ReleaseObjectRef(form, false);
}

TEST_F(ObjectRefTest, ReleasingAClassOrModuleEmptiesTheTableOfItsRecords) {
  BiSymbol* c = Class("C");
  BiSymbol* d = Class("D");
  BiSymbol* otherModule = Keep(NewSymbol("other", kSymbolModule));
  BiSymbol* e = Class("E");
  // E belongs to another module, so the release of module_ must leave its record alone.
  e->module = otherModule;
  FindOrCreateObjectRef(0xB000, c);
  FindOrCreateObjectRef(0xB100, c);
  ObjectRef* ofD = FindOrCreateObjectRef(0xB200, d);
  ObjectRef* ofE = FindOrCreateObjectRef(0xB300, e);
  ReleaseObjectRefsOfClass(c);
  EXPECT_EQ(FindObjectRef(0xB000, nullptr), nullptr);
  EXPECT_EQ(FindObjectRef(0xB100, nullptr), nullptr);
  EXPECT_EQ(FindObjectRef(0xB200, nullptr), ofD);
  // The two records of C are on the free list and still count, together with those of D and E. The
  // next call also frees the listed ones, which brings the total down to 1.
  EXPECT_EQ(Records(), 4);
  ReleaseObjectRefsOfModule(module_);  // D's record and the free ones of no class
  EXPECT_EQ(FindObjectRef(0xB200, nullptr), nullptr);
  EXPECT_EQ(FindObjectRef(0xB300, nullptr), ofE);
  EXPECT_EQ(Records(), 1);
  ReleaseObjectRef(ofE, false);
  ReleaseObjectRefsOfModule(module_);
  EXPECT_EQ(Records(), 1);  // E's record stays free under its own module
  ReleaseObjectRefsOfModule(otherModule);
  EXPECT_EQ(Records(), 0);
}

// D derives from B and B from A, and each derived instance keeps its base part in slot 0. The
// search from partA must not stop at partB but go on to the outermost object.
TEST_F(ObjectRefTest, ContainingObjectIsTheOneThroughTheMostBaseLevels) {
  BiSymbol* a = Class("A");
  BiSymbol* b = Class("B");
  BiSymbol* d = Class("D");
  // These entries are locals while the symbols live until TearDown, so the pointers to them are
  // cleared at the end of the test.
  BaseClassEntry bOnA{a, nullptr, 0, nullptr, nullptr};
  BaseClassEntry dOnB{b, nullptr, 0, nullptr, nullptr};
  b->bases = &bOnA;
  d->bases = &dOnB;
  ObjectRef* partA = Instance(a);
  ObjectRef* partB = Instance(b);
  ObjectRef* whole = Instance(d);
  // The single use of each part now belongs to the slot, which is why destroying the whole takes
  // the parts with it.
  Slot(partB, 0) = partA;
  Slot(whole, 0) = partB;
  EXPECT_EQ(FindContainingObjectRef(partA), whole);
  EXPECT_EQ(FindContainingObjectRef(partB), whole);
  EXPECT_EQ(FindContainingObjectRef(whole), whole);
  // Destroying the whole releases its base parts with it.
  DestroyObjectInstance(whole);
  // The three records are on the free list and not yet returned to the allocator, so partA can
  // still be read below.
  EXPECT_EQ(Records(), 3);
  EXPECT_EQ(FindObjectRef(partA->handle, nullptr), nullptr);
  b->bases = nullptr;
  d->bases = nullptr;
}

// The form holds an H and the H holds a C. From the C the search has to climb two levels until it
// meets a form.
TEST_F(ObjectRefTest, OwnerIsTheFormThatHoldsTheObjectInAClassTypedMember) {
  BiSymbol* c = Class("C");
  BiSymbol* holder = Class("H");
  BiSymbol* form = Class("F", kClassForm);
  BiSymbol* inHolder = Member(holder, c, 0);
  BiSymbol* inForm = Member(form, holder, 0);
  ObjectRef* object = Instance(c);
  ObjectRef* middle = Instance(holder);
  ObjectRef* owner = Instance(form);
  Slot(middle, 0) = object;
  Slot(owner, 0) = middle;

  // The search takes the address of a reference, so a local cell stands in for the variable that
  // names the object.
  ObjectRef* cell = object;
  BiSymbol* member = nullptr;
  EXPECT_EQ(FindOwnerObjectRef(&cell, &member), owner);
  // The member reported is the one that directly holds the object, even though the owner is a
  // level further up.
  EXPECT_EQ(member, inHolder);
  cell = middle;
  EXPECT_EQ(FindOwnerObjectRef(&cell, &member), owner);
  EXPECT_EQ(member, inForm);
  // A form that no form holds is its own owner; a plain object held by none has none.
  cell = owner;
  EXPECT_EQ(FindOwnerObjectRef(&cell, &member), owner);
  Slot(middle, 0) = nullptr;
  cell = object;
  EXPECT_EQ(FindOwnerObjectRef(&cell, &member), nullptr);
  // The link is put back so that destroying the form reaches the object again; otherwise its
  // record would be left over.
  Slot(middle, 0) = object;

  DestroyObjectInstance(owner);  // takes the holder and the object with it
  FreeObjectRefFreeList();
  EXPECT_EQ(Records(), 1);  // the form's record stays, emptied
  EXPECT_EQ(owner->handle, 0u);
  ReleaseObjectRef(owner, false);
}

TEST_F(ObjectRefTest, OwnerSearchLooksIntoArrayMembers) {
  BiSymbol* c = Class("C");
  BiSymbol* form = Class("F", kClassForm);
  BiSymbol* array = Member(form, c, 0, 3);
  ObjectRef* object = Instance(c);
  ObjectRef* owner = Instance(form, 3);
  // The object sits in the last of three elements, with empty ones before it. The search has to
  // skip the null slots and must not stop at the first.
  Slot(owner, 2) = object;
  ObjectRef* cell = object;
  BiSymbol* member = nullptr;
  EXPECT_EQ(FindOwnerObjectRef(&cell, &member), owner);
  EXPECT_EQ(member, array);
  DestroyObjectInstance(owner);
  // A form's record stays after its instance is destroyed, so it is released separately.
  ReleaseObjectRef(owner, false);
}

TEST_F(ObjectRefTest, DestructorRunsOnceWithTheObjectHeldAndMarked) {
  GetObjectRefServices().dispatchDelete = [](ObjectRef* ref, BiSymbol*) {
    deletes.push_back({ref, ObjectRefUses(ref), (ref->count & ObjectRefDestroying) != 0});
  };
  BiSymbol* c = Class("C");
  // The callback gets the call in place of real code, so an empty symbol is enough to mark the
  // class as having a destructor. It is a local, so the class drops it at the end.
  BiSymbol destructor{};
  c->kindWords.type.destructor = &destructor;
  ObjectRef* object = Instance(c);
  DestroyObjectInstance(object);
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].ref, object);
  // The extra uses keep the count above zero while the destructor runs, so code that takes and
  // drops a use of the object inside it cannot start a second destruction.
  EXPECT_EQ(deletes[0].uses, 3u);  // its one use and the two the destruction holds
  EXPECT_TRUE(deletes[0].destroying);
  EXPECT_EQ(FindObjectRef(object->handle, nullptr), nullptr);
  c->kindWords.type.destructor = nullptr;
}

TEST_F(ObjectRefTest, LastUseOfAMemberObjectDestroysItWithItsHolder) {
  BiSymbol* c = Class("C");
  BiSymbol* holder = Class("H");
  Member(holder, c, 0);
  ObjectRef* inner = Instance(c);
  ObjectRef* shared = Instance(c);
  // The count is now 2. The holder's destruction gives back one use and the other keeps the object
  // and its table entry alive, whereas `inner` has a single use and goes with its holder.
  ObjectRefAddUse(shared);  // a variable elsewhere holds it too
  ObjectRef* outer = Instance(holder, 1);
  Slot(outer, 0) = inner;
  DestroyObjectInstance(outer);
  EXPECT_EQ(FindObjectRef(inner->handle, nullptr), nullptr);
  ObjectRef* second = Instance(holder, 1);
  Slot(second, 0) = shared;
  DestroyObjectInstance(second);
  EXPECT_EQ(ObjectRefUses(shared), 1u);
  EXPECT_EQ(FindObjectRef(shared->handle, nullptr), shared);
  DropObjectUse(shared);
}

TEST_F(ObjectRefTest, ClearingAFormVariable) {
  BiSymbol* form = Class("F", kClassForm);
  BiSymbol* variable = Keep(NewSymbol("f", kSymbolVariable));
  variable->typeCode = kTypeObject;
  variable->typeSymbol = form;
  variable->storageClass = kStorageModule;
  variable->size = static_cast<int32_t>(sizeof(void*));

  // A form that only its form variable still holds is closed; the form
  // variable keeps the emptied record.
  variable->flags = kFlagDefined;
  ObjectRef* shown = Instance(form);
  // The second use stands for the form variable, the first for the slot. Clearing the slot leaves
  // 1, and for a form that means the instance is closed while its record remains.
  ObjectRefAddUse(shown);  // the module's form variable
  ObjectRef* slot = shown;
  ClearValue(variable, &slot, variable);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(shown->handle, 0u);
  EXPECT_EQ(ObjectRefUses(shown), 1u);
  // Gives back the use that stood for the form variable, which frees the emptied record.
  DropObjectUse(shown);

  // An automatic form variable gets a fresh empty form object.
  variable->flags = kFlagDefined | kFlagAutoFormVariable;
  // This instance has one use, held by the slot, so clearing ends it. With the automatic flag the
  // slot receives an empty record of the same class and does not become null.
  slot = Instance(form);
  ClearValue(variable, &slot, variable);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->handle, 0u);
  EXPECT_EQ(slot->classDeclaration, form);
  EXPECT_EQ(ObjectRefUses(slot), 1u);
  ClearValue(variable, &slot, variable);  // the empty one goes, another takes its place
  // Records on the free list count too, so a total of 1 means that a record was reused and not
  // added.
  EXPECT_EQ(Records(), 1);
  EXPECT_EQ(ObjectRefUses(slot), 1u);
  ReleaseObjectRef(slot, false);
}

// What clearing an Object variable does with a registry instance, by the
// variable that holds it.
struct RegistryReleaseCase {
  // One row gives the state before ClearValue and what it must do with the instance and with the
  // slot.
  const char* name;
  uint32_t variableFlags;
  bool ownsInstance;
  uint32_t uses;
  int destroyed;    // calls of the class object's destructor
  int returned;     // instances handed back to the class
  bool slotKept;
};

// An owned instance with one use is destroyed and the slot becomes null. With two uses, or without
// ownership, nothing is called and the slot keeps the record. An object constant goes back to its
// class and is not destroyed, though it is owned and at its last use.
const RegistryReleaseCase kRegistryReleases[] = {
    {"OwnedLastUse", 0, true, 1, 1, 0, false},
    {"OwnedSharedUse", 0, true, 2, 0, 0, true},
    {"NotOwned", 0, false, 1, 0, 0, true},
    {"ObjectConstant", kFlagRegistryObjectConstant, true, 1, 0, 1, true},
};

TEST_F(ObjectRefTest, ClearingARegistryObjectFollowsTheVariable) {
  // Static for the sake of the callbacks, which have no captures. They are set to 0 for each row.
  static int destroyed;
  static int returned;
  GetObjectRefServices().destroyRegistryInstance = [](ObjectRef*) { ++destroyed; };
  GetObjectRefServices().returnRegistryInstance = [](ObjectRef*) { ++returned; };
  BiSymbol* registry = Class("R");
  registry->flags |= kFlagExternal;
  BiSymbol* variable = Keep(NewSymbol("v", kSymbolVariable));
  variable->typeCode = kTypeObject;
  variable->typeSymbol = registry;
  variable->size = static_cast<int32_t>(sizeof(void*));
  for (const RegistryReleaseCase& c : kRegistryReleases) {
    SCOPED_TRACE(c.name);
    destroyed = 0;
    returned = 0;
    variable->flags = kFlagDefined | c.variableFlags;
    ObjectRef* ref = FindOrCreateObjectRef(0xD000, registry);
    // Uses and ownership flag share one field, so the assignment sets both and leaves no other
    // flag.
    ref->count = c.uses | (c.ownsInstance ? ObjectRefOwnsInstance : 0);
    ObjectRef* slot = ref;
    ClearValue(variable, &slot, variable);
    EXPECT_EQ(destroyed, c.destroyed);
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(slot != nullptr, c.slotKept);
    EXPECT_EQ(FindObjectRef(0xD000, nullptr) != nullptr, c.slotKept);
    // Rows use the same handle, 0xD000. A record that was kept must go now, or the next row would
    // find it in place of a new one.
    if (slot) ReleaseObjectRef(slot, false);
  }
}

}  // namespace
