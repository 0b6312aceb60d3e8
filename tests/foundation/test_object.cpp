/*
 * Exercises class descriptors and their parent links, reference counts, error records and the
 * mixins attached to an object. Small local classes count or log their destruction, so a test can
 * tell when and in what order objects die. The fixture compares the number of live blocks before
 * and after a test, so its tests must delete what they create. The test in which threads race for
 * a descriptor stays outside the fixture, since that descriptor is first built during the test and
 * outlives it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuclass.h"
#include "foundation/zuerrorinfo.h"
#include "foundation/zumixin.h"
#include "foundation/zuobject.h"
#include "foundation/zurefcount.h"
#include "foundation/zurefobject.h"

namespace {

// A three-level hierarchy under ZuRefObject; each instance counts its
// destruction.
class Animal : public ZuRefObject {
public:
  // Keeps only the pointer, so the counter must outlive the object.
  explicit Animal(int* destroyed) : destroyed_(destroyed) {}
  ~Animal() override { ++*destroyed_; }
  // The static pointer is null from the start through constinit, and ZuEnsureClassDescriptor fills
  // it on demand. The parent is passed as a function rather than a descriptor, so no descriptor
  // has to exist beforehand.
  static ZuClassDescriptor* ClassDescriptor() {
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
    return ZuEnsureClassDescriptor(descriptor, "Animal", &ZuRefObject::ClassDescriptor);
  }
  // Being virtual, this gives the object's own class even through a base pointer. A derived class
  // that left it out would report its parent's descriptor.
  ZuClassDescriptor* GetClassDescriptor() const override { return ClassDescriptor(); }

private:
  int* destroyed_;
};

class Dog : public Animal {
public:
  using Animal::Animal;
  // Needs a static pointer of its own; with the one in Animal, both classes would share a
  // descriptor.
  static ZuClassDescriptor* ClassDescriptor() {
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
    return ZuEnsureClassDescriptor(descriptor, "Dog", &Animal::ClassDescriptor);
  }
  ZuClassDescriptor* GetClassDescriptor() const override { return ClassDescriptor(); }
};

class Puppy : public Dog {
public:
  using Dog::Dog;
  static ZuClassDescriptor* ClassDescriptor() {
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
    return ZuEnsureClassDescriptor(descriptor, "Puppy", &Dog::ClassDescriptor);
  }
  ZuClassDescriptor* GetClassDescriptor() const override { return ClassDescriptor(); }
};

// Does not override GetClassDescriptor, so its instances report themselves as ZuErrorInfo.
class TestError : public ZuErrorInfo {
public:
  using ZuErrorInfo::ZuErrorInfo;
  int32_t Kind() const override { return 101; }
};

// Host tells ids apart by address, so each id has to be one object that is passed by reference and
// never copied.
ZuMixinId g_first("Test.Mixin.First");
ZuMixinId g_second("Test.Mixin.Second");
ZuMixinId g_none("Test.Mixin.None");
ZuMixinId g_nested("Test.Mixin.Nested");
ZuMixinId g_many[] = {ZuMixinId("Test.Mixin.Many0"), ZuMixinId("Test.Mixin.Many1"),
                      ZuMixinId("Test.Mixin.Many2"), ZuMixinId("Test.Mixin.Many3"),
                      ZuMixinId("Test.Mixin.Many4"), ZuMixinId("Test.Mixin.Many5")};

// Every test leaves no block behind. Descriptors and atoms live for the
// process, so they are made before the count is taken.
class ObjectTest : public testing::Test {
protected:
  // Puppy's chain leads through Dog, Animal and ZuRefObject to ZuObject, so one call covers the
  // whole hierarchy. ZuErrorInfo lies on a branch of its own and is asked for separately.
  void SetUp() override {
    Puppy::ClassDescriptor();
    ZuErrorInfo::ClassDescriptor();
    for (ZuMixinId* id : {&g_first, &g_second, &g_none, &g_nested}) id->Atom();
    for (ZuMixinId& id : g_many) id.Atom();
    liveAtStart_ = ZuLiveBlockCount();
  }
  // Runs after the test body has returned, so strings and vectors local to the body are already
  // gone and do not count as leaks.
  void TearDown() override { EXPECT_EQ(ZuLiveBlockCount(), liveAtStart_) << "blocks leaked"; }

private:
  int64_t liveAtStart_ = 0;
};

// Walks from the class up to the root, whose null parent ends the loop. A null descriptor gives an
// empty list.
std::vector<std::string> Lineage(const ZuClassDescriptor* descriptor) {
  std::vector<std::string> names;
  for (; descriptor; descriptor = descriptor->Parent()) names.emplace_back(descriptor->Name());
  return names;
}

TEST_F(ObjectTest, DescriptorsFormOneChainPerClass) {
  ZuClassDescriptor* puppy = Puppy::ClassDescriptor();
  // Asking again must give the same pointer, because classes are compared by descriptor address
  // below.
  EXPECT_EQ(Puppy::ClassDescriptor(), puppy);
  EXPECT_EQ(puppy->Parent(), Dog::ClassDescriptor());
  EXPECT_EQ(Dog::ClassDescriptor()->Parent(), Animal::ClassDescriptor());
  EXPECT_EQ(Animal::ClassDescriptor()->Parent(), ZuRefObject::ClassDescriptor());
  EXPECT_EQ(ZuRefObject::ClassDescriptor()->Parent(), ZuObject::ClassDescriptor());
  EXPECT_EQ(Lineage(puppy),
            (std::vector<std::string>{"Puppy", "Dog", "Animal", "ZuRefObject", "ZuObject"}));
  EXPECT_EQ(Lineage(ZuErrorInfo::ClassDescriptor()),
            (std::vector<std::string>{"ZuErrorInfo", "ZuObject"}));
}

TEST_F(ObjectTest, IsAAndIsClassFollowTheHierarchy) {
  int destroyed = 0;
  Animal* animal = new Animal(&destroyed);
  Dog* dog = new Dog(&destroyed);
  Puppy* puppy = new Puppy(&destroyed);
  ZuObject* plain = new ZuObject;

  struct Case {
    const ZuObject* object;
    const char* name;
    bool isClass;  // exactly this class
    bool isA;      // this class or one derived from it
  };
  // The entry "animal" shows that names are compared with regard to case, and the null name shows
  // that null matches no class.
  const Case cases[] = {
      {puppy, "Puppy", true, true},    {puppy, "Dog", false, true},
      {puppy, "Animal", false, true},  {puppy, "ZuRefObject", false, true},
      {puppy, "ZuObject", false, true}, {dog, "Puppy", false, false},
      {dog, "Dog", true, true},        {animal, "Dog", false, false},
      {animal, "animal", false, false}, {plain, "ZuObject", true, true},
      {plain, "ZuRefObject", false, false}, {puppy, nullptr, false, false},
  };
  const ZuClassDescriptor* descriptors[] = {Puppy::ClassDescriptor(), Dog::ClassDescriptor(),
                                            Animal::ClassDescriptor(), ZuRefObject::ClassDescriptor(),
                                            ZuObject::ClassDescriptor()};
  for (const Case& c : cases) {
    const std::string label = std::string(c.object->GetClassDescriptor()->Name()) + " / " +
                              (c.name ? c.name : "NULL");
    EXPECT_EQ(c.object->IsClassNamed(c.name), c.isClass) << label;
    EXPECT_EQ(c.object->IsANamed(c.name), c.isA) << label;
    for (const ZuClassDescriptor* d : descriptors) {
      // Only the descriptor with the case's name is tried, so the checks by pointer share the
      // expectations of the checks by name. A case whose name fits no descriptor, such as
      // "animal", is checked by name alone.
      if (!d->HasName(c.name)) continue;
      EXPECT_EQ(c.object->IsClass(d), c.isClass) << label;
      EXPECT_EQ(c.object->IsA(d), c.isA) << label;
    }
  }

  // A descriptor has no descriptor of its own, so it is of no class.
  const ZuClassDescriptor* descriptor = Dog::ClassDescriptor();
  EXPECT_FALSE(descriptor->IsA(ZuObject::ClassDescriptor()));
  EXPECT_FALSE(descriptor->IsANamed("ZuObject"));
  // An empty name or a null descriptor must not pass as a match for the descriptor that is absent.
  EXPECT_FALSE(descriptor->IsClassNamed(""));
  EXPECT_FALSE(descriptor->IsClass(nullptr));

  delete plain;
  // The list needs a single element type, hence the casts. Plain delete is right because no
  // reference was taken. The count reaches 3, as the ZuObject deleted above does not count itself.
  for (Animal* a : {animal, static_cast<Animal*>(dog), static_cast<Animal*>(puppy)}) delete a;
  EXPECT_EQ(destroyed, 3);
}

// A class whose descriptor nothing has asked for before the race below.
class Raced : public ZuObject {
public:
  static ZuClassDescriptor* ClassDescriptor() {
    static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
    return ZuEnsureClassDescriptor(descriptor, "Raced", &ZuObject::ClassDescriptor);
  }
};

TEST(ObjectDescriptors, ThreadsBuildOneDescriptor) {
  // Sized before the threads start, so the vector never moves and each thread writes to its own
  // element without a lock.
  std::vector<ZuClassDescriptor*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([i, &seen] { seen[i] = Raced::ClassDescriptor(); });
  // The results may be read only after all threads are joined.
  for (std::thread& thread : threads) thread.join();
  for (ZuClassDescriptor* d : seen) EXPECT_EQ(d, seen[0]);
  EXPECT_STREQ(seen[0]->Name(), "Raced");
}

// A new object starts at 0 references, not 1, so its first holder must call AddRef as well. The
// count here runs 0, 1, 2, 1, 0.
TEST_F(ObjectTest, RefObjectIsDestroyedAtItsLastRelease) {
  int destroyed = 0;
  Dog* dog = new Dog(&destroyed);
  EXPECT_EQ(dog->References(), 0);
  EXPECT_EQ(dog->AddRef(), 1);
  EXPECT_EQ(dog->AddRef(), 2);
  EXPECT_EQ(dog->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  // The object is gone after this call; only the counter outside it may still be read.
  EXPECT_EQ(dog->Release(), 0);
  EXPECT_EQ(destroyed, 1);

  // A count of 0 destroys at once.
  (new Puppy(&destroyed))->Release();
  EXPECT_EQ(destroyed, 2);
}

// Replaces Destroy, as the broker's objects do, to run steps of its own.
class Logged : public ZuRefCounted {
public:
  explicit Logged(std::vector<std::string>* log) : log_(log) {}
  ~Logged() override { log_->push_back("deleted"); }
  // Logs first, because the base's Destroy deletes the object and log_ must not be touched
  // afterwards.
  int32_t Destroy() override {
    log_->push_back("destroy");
    return ZuRefCounted::Destroy();
  }

private:
  std::vector<std::string>* log_;
};

TEST_F(ObjectTest, RefCountedRunsItsDestroyAtTheLastRelease) {
  std::vector<std::string> log;
  Logged* object = new Logged(&log);
  object->AddRef();
  object->AddRef();
  EXPECT_EQ(object->Release(), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(object->Release(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"destroy", "deleted"}));

  // The bare counter has no object to destroy. It goes from 2 to 1, 0 and -1, yet the third call
  // still answers 0 rather than the negative count.
  std::atomic<int32_t> count{2};
  EXPECT_EQ(ZuRefCount::Release(&count), 1);
  EXPECT_EQ(ZuRefCount::Release(&count), 0);
  EXPECT_EQ(ZuRefCount::Release(&count), 0);
  EXPECT_EQ(count.load(), -1);
}

TEST_F(ObjectTest, RefCountsStayExactUnderConcurrentHolders) {
  int destroyed = 0;
  Animal* animal = new Animal(&destroyed);
  // This reference keeps the count at 1 or more while the threads run, so none of their releases
  // can be the last. A lost update among the 4 x 10000 pairs would leave a count other than 1 or
  // destroy the object early.
  animal->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([animal] {
      for (int i = 0; i < 10000; ++i) {
        animal->AddRef();
        animal->Release();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(animal->References(), 1);
  EXPECT_EQ(destroyed, 0);
  animal->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ObjectTest, ErrorInfoKeepsCodeAndText) {
  TestError* error = new TestError(53, "File not found");
  EXPECT_EQ(error->Kind(), 101);
  EXPECT_EQ(error->Code(), 53);
  EXPECT_EQ(error->SetCode(76), 76);
  EXPECT_EQ(error->Code(), 76);
  {
    ZuString text;
    error->Text(&text);
    EXPECT_STREQ(text.Text(), "File not found");
  }
  // TestError has no descriptor of its own, so the name found is that of its base.
  EXPECT_TRUE(error->IsClassNamed("ZuErrorInfo"));
  EXPECT_TRUE(error->IsA(ZuObject::ClassDescriptor()));
  delete error;

  TestError* bare = new TestError(5);
  // Starts with a text so that the check proves it is replaced, not merely left alone, when the
  // error has none.
  ZuString text("old");
  bare->Text(&text);
  EXPECT_STREQ(text.Text(), "");
  delete bare;
}

// A mixin that records its deletion.
class Recorder : public ZuMixin {
public:
  // Stores the name's pointer without a copy. The names come from the global ids, which outlive
  // the mixins.
  Recorder(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  ~Recorder() override { log_->push_back(name_); }
  intptr_t context = 0;

private:
  std::vector<std::string>* log_;
  const char* name_;
};

// An object that makes a Recorder for every id but g_none, owns those made
// for owner 0, and answers its own context word.
class Host : public ZuObject {
public:
  explicit Host(std::vector<std::string>* deleted) : deleted_(deleted) {}

  intptr_t context = 0;
  int created = 0;

  // Overrides the base, which answers from the mixin table; the test for the context relies on the
  // two being able to differ.
  intptr_t MixinContext() override { return context; }
  ZuMixin* CreateMixin(ZuMixinId& id, ZuMixinOwner owner, intptr_t tableContext,
                       int32_t* owned) override {
    // Counted before the null answer below, so a refused id shows up in the count too.
    ++created;
    *owned = owner.IsAny() ? 1 : 0;
    if (&id == &g_none) return nullptr;
    // The requests inside this branch call CreateMixin again for six more ids, before the outer
    // mixin has been returned to the table.
    if (&id == &g_nested) {
      // Creating this mixin asks for more, which moves the table.
      for (ZuMixinId& other : g_many) Mixin(other, ZuMixinOwner());
    }
    auto* mixin = new Recorder(deleted_, id.Name());
    mixin->context = tableContext;
    return mixin;
  }

private:
  std::vector<std::string>* deleted_;
};

TEST_F(ObjectTest, MixinIsCreatedOnceAndAttachedToItsPrincipal) {
  std::vector<std::string> deleted;
  Host* host = new Host(&deleted);
  EXPECT_EQ(host->Principal(), host);
  // Entries are created in the order first, none, second for owner 7 and second for owner 5, which
  // brings the count to 4. The repeated requests in between must not raise it.
  ZuMixin* first = host->Mixin(g_first, ZuMixinOwner());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Principal(), host);
  EXPECT_EQ(host->Mixin(g_first, ZuMixinOwner()), first);
  EXPECT_EQ(host->created, 1);

  // A NULL answer is kept too: CreateMixin is not asked again.
  EXPECT_EQ(host->Mixin(g_none, ZuMixinOwner()), nullptr);
  EXPECT_EQ(host->Mixin(g_none, ZuMixinOwner()), nullptr);
  EXPECT_EQ(host->created, 2);

  // Owner 0 finds an entry of any owner; owner 5 passes over other owners.
  ZuMixin* seven = host->Mixin(g_second, ZuMixinOwner(7));
  EXPECT_EQ(host->Mixin(g_second, ZuMixinOwner()), seven);
  ZuMixin* five = host->Mixin(g_second, ZuMixinOwner(5));
  EXPECT_NE(five, seven);
  EXPECT_EQ(host->Mixin(g_second, ZuMixinOwner(5)), five);
  EXPECT_EQ(host->created, 4);

  delete host;  // deletes only the owned mixin (owner 0)
  EXPECT_EQ(deleted, (std::vector<std::string>{g_first.Name()}));
  // These two were made for owners 7 and 5, so the host does not own them and the test must delete
  // them. Their destructors still write to the log.
  delete seven;
  delete five;
}

TEST_F(ObjectTest, MixinTableKeepsTheContextItWasCreatedWith) {
  std::vector<std::string> deleted;
  Host* host = new Host(&deleted);
  // Has to be set before the first mixin is asked for, since the table takes its context word
  // then.
  host->context = 42;
  auto* first = static_cast<Recorder*>(host->Mixin(g_first, ZuMixinOwner()));
  host->context = 43;  // too late for the table
  auto* second = static_cast<Recorder*>(host->Mixin(g_second, ZuMixinOwner()));
  EXPECT_EQ(first->context, 42);
  EXPECT_EQ(second->context, 42);
  // The qualified call passes by Host's override, which would answer 43, and reads the word kept
  // in the table.
  EXPECT_EQ(host->ZuExtensible::MixinContext(), 42);
  delete host;

  // Without a table, or with a table made without a context, the word is 0.
  ZuExtensible* plain = new ZuExtensible;
  EXPECT_EQ(plain->MixinContext(), 0);
  EXPECT_EQ(plain->Mixin(g_first, ZuMixinOwner()), nullptr);  // nothing creates it
  EXPECT_EQ(plain->MixinContext(), 0);
  delete plain;
}

TEST_F(ObjectTest, MixinsAskedForWhileAMixinIsMadeAreAllKept) {
  std::vector<std::string> deleted;
  Host* host = new Host(&deleted);
  ZuMixin* nested = host->Mixin(g_nested, ZuMixinOwner());
  ASSERT_NE(nested, nullptr);
  // One request made seven mixins: the nested one and the six it asked for.
  EXPECT_EQ(host->created, 7);
  // The outer mixin must have landed in its own entry although the table moved while it was being
  // made.
  EXPECT_EQ(host->Mixin(g_nested, ZuMixinOwner()), nested);
  for (ZuMixinId& id : g_many) {
    ZuMixin* mixin = host->Mixin(id, ZuMixinOwner());
    ASSERT_NE(mixin, nullptr);
    EXPECT_EQ(mixin->Principal(), host);
  }
  EXPECT_EQ(host->created, 7);

  // Owned mixins go with the object, from the last entry to the first; the
  // nested mixin's entry was added before those it asked for.
  ZuExtensible* asBase = host;
  // Deletes through the base pointer, so this also relies on a virtual destructor.
  delete asBase;
  std::vector<std::string> expected;
  // Builds the expected order Many5 down to Many0, with Nested last because its entry came first.
  for (int i = static_cast<int>(std::size(g_many)) - 1; i >= 0; --i)
    expected.push_back(g_many[i].Name());
  expected.push_back(g_nested.Name());
  EXPECT_EQ(deleted, expected);
}

}  // namespace
