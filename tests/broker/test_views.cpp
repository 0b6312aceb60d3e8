/*
 * Checks how views and adapters find, import and give up named objects, and how the broker loads
 * adapter libraries and settles on one allocator. A lookup in a view goes on to the broker's
 * adapters, and what it finds is imported into a sub-view that mirrors the adapter the object came
 * from. Lookups return a reference that the caller must release, so Find parks its answers in a
 * vector until teardown. New objects start without a reference, so tests that keep an adapter or
 * view for themselves call AddRef first, and Shutdown before Release where they take it apart.
 * Versions, search depth and a kind filter narrow the lookups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zynlibrary.h"
#include "broker/zynview.h"
#include "tests/broker/broker_fixture.h"

namespace {

ZuAtom* Name(const char* text) { return ZuIntern(text); }

// A failed lookup reads as "none", so the case tables can expect misses and hits in the same
// column.
std::string Version(ZynToplevel* object) {
  return object ? std::to_string(object->MajorVersion()) + "." +
                      std::to_string(object->MinorVersion())
                : "none";
}

ZynToplevel* NewMember(const char* name, uint8_t kind, int32_t major, int32_t minor) {
  return new ZynLibraryMember(Name(name), kind, 0, major, minor);
}

// A client view registered with the broker, as a host makes its own.
class BrokerViewTest : public BrokerTest {
protected:
  // The returned pointer carries no reference for the caller: the view stays alive through its
  // registration with the broker.
  ZynSimpleView* NewView(ZynBroker* broker) {
    auto* view = new ZynSimpleView(broker, nullptr, Name("Client"), 0, 0);
    broker->AddView(view);
    return view;
  }
  // Looks a name up through the view, any version, and keeps the answer
  // released at the end of the test.
  ZynToplevel* Find(ZynView* view, const char* name, uint8_t filter, int32_t depth = 0,
                    int32_t major = -1, int32_t minor = -1) {
    ZynToplevel* found =
        view->Lookup(Name(name), 0, -1, major, minor, 0, depth, filter, nullptr);
    // The vector takes its own reference before the lookup's is released. In the reverse order the
    // object could be gone before it was appended.
    if (found) found_.Append(found), found->Release();
    return found;
  }
  void TearDown() override {
    // The found objects must be let go before the base fixture takes its own state down; left to
    // its destructor, found_ would be emptied only afterwards.
    found_.Clear();
    BrokerTest::TearDown();
  }

  ZynVector found_{true};
};

TEST_F(BrokerViewTest, ViewFindsTheLibraryAdapterAndItsNestedAdapterAsSubViews) {
  ZynBroker* broker = Configure(TestAdapterConfiguration());
  ZynSimpleView* view = NewView(broker);

  ZynToplevel* top = Find(view, "TestAdapter", ZynFilterViews);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->IsView());
  // The sub-views nest as the adapters do: the one for TestAdapter hangs below the client view and
  // the one for Nested below that. Identity still leads from the innermost one to the client view
  // at the root.
  EXPECT_EQ(top->Parent(), view);
  ZynVector adapters = static_cast<ZynView*>(top)->Adapters();
  ASSERT_EQ(adapters.Count(), 1);
  EXPECT_STREQ(adapters.At(0)->Name()->Text(), "TestAdapter");
  EXPECT_EQ(static_cast<ZynToplevel*>(adapters.At(0))->SystemId(), 7);

  ZynToplevel* nested = Find(view, "Nested", ZynFilterViews);
  ASSERT_NE(nested, nullptr);
  EXPECT_TRUE(nested->IsView());
  EXPECT_EQ(nested->Parent(), top);
  EXPECT_EQ(static_cast<ZynView*>(nested)->Identity(), view);

  // A member of the nested adapter lands in the nested sub-view; asking
  // again finds the one imported copy.
  ZynToplevel* inner = Find(view, "Inner", ZynFilterAll);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->ViewInFamily(view), nested);
  EXPECT_EQ(Find(view, "Inner", ZynFilterAll), inner);
  // LookupAll also searches the adapters, so a count of 1 shows that the copy already imported and
  // the adapter's original are not reported as two.
  ZynVector all = view->LookupAll(Name("Inner"), 0, -1, 0, 0, 0, 0, ZynFilterAll);
  EXPECT_EQ(all.Count(), 1);

  // With depth 1 the view does not descend into its sub-views.
  EXPECT_EQ(Find(view, "Inner", ZynFilterAll, 1), nullptr);
}

TEST_F(BrokerViewTest, EnumerationReportsTheSubViewsAndImportsTheMembers) {
  ZynBroker* broker = Configure(TestAdapterConfiguration());
  ZynSimpleView* view = NewView(broker);
  std::vector<std::string> seen;
  // The lambda captures nothing, so it can be passed as a plain callback; the vector travels
  // through the user pointer instead.
  auto collect = [](void* user, ZynToplevel* object) {
    static_cast<std::vector<std::string>*>(user)->push_back(object->Name()->Text());
  };
  view->Enumerate(collect, &seen, -1, 0, ZynFilterViews);
  EXPECT_EQ(seen, (std::vector<std::string>{"TestAdapter", "Calc"}));

  seen.clear();
  ZynVector subViews = view->SubViews();
  ASSERT_EQ(subViews.Count(), 2);
  auto* top = static_cast<ZynSimpleView*>(subViews.At(0));
  // Depth 1 keeps to this adapter, whose own versions 1.5 and 2.0 of Item are both reported, while
  // the nested adapter's 3.0 is not. The low bits 0x0F accept every sub-kind of property.
  top->Enumerate(collect, &seen, -1, 1, ZynKindProperty | 0x0F);
  EXPECT_EQ(seen, (std::vector<std::string>{"Item", "Item"}));
}

TEST_F(BrokerViewTest, AdapterLookupsByVersion) {
  ZynBroker* broker = Configure(TestAdapterConfiguration());
  // The second argument makes the search ignore case, so the lower-case name is found here but not
  // in the next call, where it is 0.
  ZynAdapter* adapter = broker->FindAdapter(Name("testadapter"), 1, 0);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(broker->FindAdapter(Name("testadapter"), 0, 1), nullptr);  // case counts
  // A version part of -1 matches anything and any other value must match exactly: major 1 with any
  // minor finds 1.5, but 1.0 finds nothing. Depth 0 searches nested adapters as well, depth 1 only
  // the adapter itself.
  struct Case {
    const char* name;
    int32_t major, minor, depth;
    uint8_t filter;
    std::string version;
  } cases[] = {
      {"Item", -1, -1, 1, ZynFilterAll, "2.0"},  // any version: the highest
      {"Item", -1, -1, 0, ZynFilterAll, "3.0"},  // the nested adapter has a higher one
      {"Item", 1, -1, 1, ZynFilterAll, "1.5"},
      {"Item", 2, 0, 1, ZynFilterAll, "2.0"},
      {"Item", 1, 0, 1, ZynFilterAll, "none"},
      {"Item", -1, -1, 1, ZynKindConstant, "none"},
      {"Inner", -1, -1, 1, ZynFilterAll, "none"},  // depth 1 stays in the adapter
      {"Inner", -1, -1, 0, ZynKindFunction, "3.1"},
      {"Calc", -1, -1, 1, ZynKindFunction | 0x0F, "1.0"},
      {"Calc", -1, -1, 1, ZynKindFunction, "none"},  // the sub-kind must match
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.major) + "." +
                 std::to_string(c.minor));
    ZynToplevel* found =
        adapter->Lookup(Name(c.name), 0, c.major, c.minor, 1, c.depth, c.filter, nullptr);
    EXPECT_EQ(Version(found), c.version);
    // The rows that expect "none" pass null here, which ZynRelease has to accept.
    ZynRelease(found);
  }
  // In LookupAll the version is a lower limit, not an exact match: 2.0 lets 2.0 and 3.0 through
  // and leaves out 1.5. Case is ignored, so ITEM matches Item.
  ZynVector items = adapter->LookupAll(Name("ITEM"), 1, 2, 0, 1, 0, ZynFilterAll);
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(Version(static_cast<ZynToplevel*>(items.At(0))), "2.0");
  EXPECT_EQ(Version(static_cast<ZynToplevel*>(items.At(1))), "3.0");

  ZynToplevel* external = adapter->LookupExternal(u"inner", 1, ZynFilterAll);
  EXPECT_EQ(Version(external), "3.1");
  ZynRelease(external);
  // External names are separate from ordinary ones: item/ext leads to version 1.5 of Item, while
  // the ordinary name Item finds nothing below.
  external = adapter->LookupExternal(u"item/ext", 1, ZynFilterAll);
  EXPECT_EQ(Version(external), "1.5");
  ZynRelease(external);
  EXPECT_EQ(adapter->LookupExternal(u"Item", 1, ZynFilterAll), nullptr);
  adapter->Release();
}

TEST_F(BrokerViewTest, VersionsInAnAdapterAndInAView) {
  Configure("");
  auto* adapter = new ZynSimpleAdapter(broker_.get(), Name("Versions"), 0, 0);
  // A new adapter has no reference yet; this one belongs to the test and is given back at the end.
  adapter->AddRef();
  ZynToplevel* old = NewMember("m", ZynKindConstant, 1, 5);
  ZynToplevel* newer = NewMember("m", ZynKindConstant, 2, 0);
  adapter->AddMember(newer);
  adapter->AddMember(old);  // visited first
  ZynToplevel* found = adapter->Lookup(Name("m"), 0, -1, -1, 1, 1, ZynFilterAll, nullptr);
  // The adapter compares majors before minors, so 2.0 replaces 1.5 although 1.5 was seen first.
  EXPECT_EQ(found, newer);
  ZynRelease(found);

  auto* view = new ZynSimpleView(broker_.get(), nullptr, Name("V"), 0, 0);
  view->AddRef();
  EXPECT_EQ(view->Import(newer), 1);
  EXPECT_EQ(view->Import(old), 1);
  EXPECT_EQ(view->Import(old), 0);  // once per view family
  // Import does not put the member into the view itself but into a sub-view named after the
  // member's adapter, which is found through the member.
  auto* holder = static_cast<ZynView*>(old->ViewInFamily(view));
  ASSERT_NE(holder, nullptr);
  EXPECT_STREQ(holder->Name()->Text(), "Versions");
  // A view compares minors whatever the majors: 1.5, visited first, stays.
  found = holder->Lookup(Name("m"), 0, -1, -1, -1, 1, 1, ZynFilterAll, nullptr);
  EXPECT_EQ(found, old);
  ZynRelease(found);
  ZynVector all = holder->LookupAll(Name("m"), 0, -1, 0, 0, 1, 1, ZynFilterAll);
  // Both versions live side by side in the sub-view; only the single lookup has to choose between
  // them.
  EXPECT_EQ(all.Count(), 2);
  // The vector holds references to the members, so it is emptied before the view that imported
  // them is shut down.
  all.Clear();
  view->Shutdown();
  view->Release();

  // With equal versions the member added first wins.
  ZynToplevel* first = NewMember("e", ZynKindConstant, 1, 0);
  ZynToplevel* second = NewMember("e", ZynKindConstant, 1, 0);
  adapter->AddMember(first);
  adapter->AddMember(second);
  found = adapter->Lookup(Name("e"), 0, -1, -1, 1, 1, ZynFilterAll, nullptr);
  // The member added last is visited first, so for the first one to win, a candidate with an equal
  // version must replace the one already held.
  EXPECT_EQ(found, first);
  ZynRelease(found);
  // NewMember sets no external name, and the ordinary name is not used in its place.
  EXPECT_EQ(adapter->LookupExternal(u"e", 1, ZynFilterAll), nullptr);
  adapter->Shutdown();
  adapter->Release();
}

// A view given back while it still names what it imported (a sub-view for
// the adapter, a member in that sub-view) takes itself apart: the member
// forgets the view and loses the view's reference, the adapter stays.
TEST_F(BrokerViewTest, AViewReleasedWhileItNamesObjectsLetsThemGo) {
  Configure("");
  auto* adapter = new ZynSimpleAdapter(broker_.get(), Name("Named"), 0, 0);
  adapter->AddRef();
  ZynToplevel* member = NewMember("item", ZynKindConstant, 1, 0);
  adapter->AddMember(member);
  // The test's own reference keeps the member readable after the view is gone, so its count can be
  // compared.
  member->AddRef();

  auto* view = new ZynSimpleView(broker_.get(), nullptr, Name("Alone"), 0, 0);
  view->AddRef();
  EXPECT_EQ(view->Import(member), 1);
  auto* holder = static_cast<ZynView*>(member->ViewInFamily(view));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Parent(), view);
  // Taken while the view still holds the member. After the release the count must be lower by
  // exactly one: no change would be a leak, and a larger drop would take a reference that belongs
  // to the adapter or the test.
  const int32_t uses = member->References();
  view->Release();

  // The member records no view any more (a record left behind would name
  // a view that is gone).
  auto* probe = new ZynSimpleView(broker_.get(), nullptr, Name("Probe"), 0, 0);
  probe->AddRef();
  EXPECT_EQ(member->ViewInFamily(probe), nullptr);
  probe->Release();
  EXPECT_EQ(member->References(), uses - 1);
  // Only the test's reference is left, so the sub-view made for the adapter has given back
  // whatever it held.
  EXPECT_EQ(adapter->References(), 1);
  member->Release();
  adapter->Shutdown();
  adapter->Release();
}

TEST_F(BrokerViewTest, CodeAdapterKeepsItsMembersPinnedAndMakesSubAdapters) {
  Configure("");
  auto* code = new ZynCodeAdapter(broker_.get(), Name("Code"), 0, 0);
  broker_->AddAdapter(code);
  ZynToplevel* member = NewMember("f", ZynKindFunction, 0, 0);
  code->AddMember(member);
  // A code adapter refuses to unpin: the call returns null, the member is not marked as unpinned
  // and it stays contained once. UnpinAll below must leave it alone in the same way.
  EXPECT_EQ(code->Unpin(member), nullptr);
  EXPECT_FALSE(member->HasState(ZynStateUnpinned));
  EXPECT_EQ(member->Containments(), 1);
  code->UnpinAll();
  EXPECT_EQ(member->Containments(), 1);

  ZynCodeAdapter* sub = code->SubAdapter(Name("Sub"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Parent(), code);
  // Asking for the same name again returns the existing sub-adapter. Each call hands out a
  // reference of its own, hence the two releases, after which the parent still lists it.
  ZynCodeAdapter* again = code->SubAdapter(Name("Sub"));
  EXPECT_EQ(again, sub);
  sub->Release();
  again->Release();
  ZynVector nested = code->NestedAdapters(1);
  EXPECT_EQ(nested.Count(), 1);
}

TEST_F(BrokerViewTest, AdapterLibraryFailures) {
  // Three ways to fail: a library that does not exist, one that loads but lacks the entry the
  // broker needs, and one whose adapter creation declines.
  ZynBroker* broker = Configure("adapter Missing zynnosuchlibrary.dll\n"
                                "adapter NoEntry zynnoextension.dll\n"
                                "adapter Refused zynfailadapter.dll\n"
                                "log " + Path("broker.log") + " 1\n");
  EXPECT_EQ(broker->FindAdapter(Name("Missing"), 0, 0), nullptr);
  EXPECT_EQ(broker->FindAdapter(Name("Missing"), 0, 0), nullptr);  // not tried again
  EXPECT_EQ(broker->FindAdapter(Name("NoEntry"), 0, 0), nullptr);
  EXPECT_EQ(broker->FindAdapter(Name("Refused"), 0, 0), nullptr);
  std::vector<std::string> lines = Lines(Path("broker.log"));
  EXPECT_EQ(CountLines(lines, "ERROR: Could not load adapter DLL zynnosuchlibrary.dll"), 1);
  EXPECT_EQ(CountLines(lines, "ERROR: Could not load adapter DLL zynnoextension.dll"), 1);
  // The refused library adds no line of its own; only the two that could not be loaded are logged.
  EXPECT_EQ(lines.size(), 2u);
  // After another missing name the first is tried again.
  EXPECT_EQ(broker->FindAdapter(Name("Missing"), 0, 0), nullptr);
  // The failure is remembered for the latest missing name only. NoEntry and Refused came in
  // between, so Missing is attempted once more and a second line is logged.
  EXPECT_EQ(CountLines(Lines(Path("broker.log")),
                       "ERROR: Could not load adapter DLL zynnosuchlibrary.dll"),
            2);
  EXPECT_EQ(broker->Adapters(1).Count(), 0);
}

TEST_F(BrokerViewTest, AdapterLibrariesAreFoundInTheConfigurationDirectoryNeverTheCurrentOne) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(ZuSystemDirectory().Text()) / "libzyntestadapter.so";
  // The configuration names zynwindir.dll, which is mapped to the file libzynwindir.so, so the
  // copy needs the prefix and the other extension.
  fs::copy_file(built, Path("libzynwindir.so"));
  fs::create_directory(Path("cwd"));
  fs::copy_file(built, Path("cwd/libzyncwd.so"));
  const fs::path previous = fs::current_path();
  fs::current_path(Path("cwd"));
  ZynBroker* broker = Configure("adapter TestAdapter zyncwd.dll\n");
  // An EXPECT rather than an ASSERT, so that a failure still reaches the next line and the process
  // gets its old working directory back.
  EXPECT_EQ(broker->FindAdapter(Name("TestAdapter"), 0, 0), nullptr);
  fs::current_path(previous);

  broker = Configure("adapter TestAdapter zynwindir.dll\n");
  ZynAdapter* adapter = broker->FindAdapter(Name("TestAdapter"), 0, 0);
  EXPECT_NE(adapter, nullptr);
  ZynRelease(adapter);
  // No adapter here offers an allocator, so the broker falls back to its default one.
  EXPECT_EQ(broker->ChosenAllocator(), &broker->DefaultAllocator());
  EXPECT_STREQ(broker->ChosenAllocator()->name->Text(), "malloc");

  // A full path with the real file name is accepted as well, without any mapping.
  broker = Configure("adapter TestAdapter " + Path("libzynwindir.so") + "\n");
  ZynVector adapters = broker->Adapters(0);
  ASSERT_EQ(adapters.Count(), 2);  // the library's two adapters
  EXPECT_STREQ(adapters.At(0)->Name()->Text(), "TestAdapter");
  EXPECT_STREQ(adapters.At(1)->Name()->Text(), "Calc");
}

// An adapter that offers the allocator mixin.
class AllocatorAdapter : public ZynSimpleAdapter {
public:
  // Offers a preset allocator and flexibility, and records the allocator the broker tells it to
  // use.
  class Mixin : public ZynAllocatorMixin {
  public:
    Mixin(ZynAllocatorInfo* allocator, int32_t flexible)
        : allocator_(allocator), flexible_(flexible) {}
    ZynAllocatorInfo* Allocator() override { return allocator_; }
    int32_t IsFlexible() override { return flexible_; }
    void UseAllocator(ZynAllocatorInfo* allocator) override { used = allocator; }
    // Stays null until UseAllocator is called, so the test can tell that an adapter was told.
    ZynAllocatorInfo* used = nullptr;

  private:
    ZynAllocatorInfo* allocator_;
    int32_t flexible_;
  };

  AllocatorAdapter(ZynBroker* broker, const char* name, ZynAllocatorInfo* allocator,
                   int32_t flexible)
      : ZynSimpleAdapter(broker, ZuIntern(name), 0, 0), mixin_(new Mixin(allocator, flexible)) {}
  ZuMixin* CreateMixin(ZuMixinId& id, ZuMixinOwner, intptr_t, int32_t* owned) override {
    *owned = 1;
    // Mixin ids are compared by address, not by content; a request for any other mixin gets null.
    return &id == &ZynAllocatorMixinId ? mixin_ : nullptr;
  }
  Mixin* mixin_;
};

TEST_F(BrokerViewTest, TheFirstInflexibleAllocatorDecides) {
  ZynBroker* broker = Configure("");
  // Only the names are filled in, since the test compares the allocators by address and allocates
  // nothing through them.
  ZynAllocatorInfo flexible{nullptr, nullptr, Name("flexible")};
  ZynAllocatorInfo fixed{nullptr, nullptr, Name("fixed")};
  auto* a = new AllocatorAdapter(broker, "A", &flexible, 1);
  auto* b = new AllocatorAdapter(broker, "B", &fixed, 0);
  broker->AddAdapter(a);
  broker->AddAdapter(b);
  ZynAdapter* found = broker->FindAdapter(Name("A"), 0, 1);
  ZynRelease(found);
  // A comes first but is flexible, so it gives way to B, which insists on its own allocator. Both
  // mixins are then told the outcome, including the one whose choice won.
  EXPECT_EQ(broker->ChosenAllocator(), &fixed);
  EXPECT_EQ(a->mixin_->used, &fixed);
  EXPECT_EQ(b->mixin_->used, &fixed);
  // With the choice already made, resolving again returns -1.
  EXPECT_EQ(broker->ResolveAllocator(), -1);
}

}  // namespace
