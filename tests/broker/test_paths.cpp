/*
 * Checks that broker objects and path text lead to each other: text is parsed into atoms, a cursor
 * over those atoms is resolved to an object, and the object's qualified name spells a path again.
 * The fixture hangs a few hand-made objects on one adapter, some with separators in their names,
 * and the last test resolves through a configured library adapter instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zynlibrary.h"
#include "broker/zynpath.h"
#include "tests/broker/broker_fixture.h"

namespace {

std::string Text(const ZuAtom* atom) { return atom ? atom->Text() : "<null>"; }

std::vector<std::string> Components(const char16_t* text) {
  ZynPath path;
  EXPECT_TRUE(ZynParsePath(text, &path));
  std::vector<std::string> components;
  for (ZuAtom* component : path.components) components.push_back(Text(component));
  return components;
}

// The adapter Calc with a function Print, a class K with a member m, a
// class "a.b", and a top-level object with the external name "x/y".
class BrokerPathTest : public BrokerTest {
protected:
  void SetUp() override {
    BrokerTest::SetUp();
    Configure("");
    calc_ = new ZynSimpleAdapter(broker_.get(), ZuIntern("Calc"), 0, 0);
    broker_->AddAdapter(calc_);
    print_ = Add("Print", ZynKindFunction);
    k_ = Add("K", ZynKindClass);
    m_ = new ZynLibraryMember(ZuIntern("m"), ZynKindFunction, 0, 0, 0);
    // Containment puts m under K, which is where the K in /Calc/K.m comes from; m is not added to
    // the adapter itself.
    ZynBase::Adopt(k_, m_, ZynRefContainment);
    dotted_ = Add("a.b", ZynKindClass);
    external_ = Add("xy", ZynKindConstant);
    external_->SetExternalName(ZuWString(u"x/y"));
  }
  void TearDown() override {
    // SetUp made this link by hand, so it is undone by hand while K still exists, before the base
    // fixture tears down.
    ZynBase::Disown(k_, m_, ZynRefContainment);
    BrokerTest::TearDown();
  }
  ZynToplevel* Add(const char* name, uint8_t kind) {
    auto* member = new ZynLibraryMember(ZuIntern(name), kind, 0, 1, 0);
    calc_->AddMember(member);
    return member;
  }
  // The cursor points into the local path, so the path must live until ResolvePath returns. The
  // result only serves for comparison with known pointers, as its reference is already given back.
  ZynToplevel* Resolve(const char16_t* text, uint8_t filter) {
    ZynPath path;
    ZynParsePath(text, &path);
    ZynPathCursor cursor{&path};
    ZynToplevel* found = broker_->ResolvePath(cursor, 0, -1, -1, 1, filter, nullptr);
    if (found) found->Release();  // the adapter still holds it
    return found;
  }

  ZynSimpleAdapter* calc_;
  ZynToplevel *print_, *k_, *m_, *dotted_, *external_;
};

// A slash leads to a top-level object, a dot to a member and a colon to an external name, which
// replaces the internal name xy. Separators inside a name are escaped with #.
TEST_F(BrokerPathTest, QualifiedNames) {
  EXPECT_EQ(Text(calc_->QualifiedName()), "/Calc");
  EXPECT_EQ(Text(print_->QualifiedName()), "/Calc/Print");
  EXPECT_EQ(Text(m_->QualifiedName()), "/Calc/K.m");
  EXPECT_EQ(Text(dotted_->QualifiedName()), "/Calc/a#.b");
  EXPECT_EQ(Text(external_->QualifiedName()), "/Calc:x#/y");
  // The name is kept once made.
  EXPECT_EQ(external_->QualifiedName(), external_->QualifiedName());
}

// A component keeps its leading separator but loses its escapes, so a#.b stays in one component,
// /a.b. Empty text still gives one empty component, while a null pointer fails to parse.
TEST_F(BrokerPathTest, ParsedForms) {
  EXPECT_EQ(Components(u"/Calc/a#.b"), (std::vector<std::string>{"/Calc", "/a.b"}));
  EXPECT_EQ(Components(u"/Calc/K.m"), (std::vector<std::string>{"/Calc", "/K", ".m"}));
  EXPECT_EQ(Components(u"/Calc:x#/y"), (std::vector<std::string>{"/Calc", ":x/y"}));
  EXPECT_EQ(Components(u"a##/b"), (std::vector<std::string>{"a#", "/b"}));
  EXPECT_EQ(Components(u""), (std::vector<std::string>{""}));
  EXPECT_EQ(Components(u"/"), (std::vector<std::string>{"/"}));
  ZynPath path;
  EXPECT_FALSE(ZynParsePath(nullptr, &path));
  std::u16string long_(300, u'n');
  // A long component is cut to 254 characters without failing the parse.
  EXPECT_EQ(Components(long_.c_str())[0].size(), 254u);
}

TEST_F(BrokerPathTest, Escapes) {
  std::u16string name = u"a/b.c:d#e";
  ZynEscapeName(name);
  EXPECT_EQ(name, u"a#/b#.c#:d##e");
  EXPECT_EQ(ZynRemoveEscapes(name, u'#', u"", u""), u"a/b.c:d#e");
  EXPECT_EQ(ZynInsertEscapes(u"a b", u" ", u'\\', u" ", u"_"), u"a\\_b");
  EXPECT_EQ(ZynRemoveEscapes(u"a\\_b", u'\\', u"_", u" "), u"a b");
}

TEST_F(BrokerPathTest, Resolution) {
  // An adapter is found only when the filter asks for adapters; ZynFilterAll does not cover them.
  EXPECT_EQ(Resolve(u"/Calc", ZynFilterAdapters), calc_);
  EXPECT_EQ(Resolve(u"/Calc", ZynFilterAll), nullptr);
  EXPECT_EQ(Resolve(u"/Calc/Print", ZynFilterAll), print_);
  EXPECT_EQ(Resolve(u"/Calc/Print", ZynKindClass), nullptr);
  EXPECT_EQ(Resolve(u"/Calc/K.m", ZynFilterAll), k_);  // the class, not its member
  EXPECT_EQ(Resolve(u"/Calc/a#.b", ZynFilterAll), dotted_);
  EXPECT_EQ(Resolve(u"/Calc:x#/y", ZynFilterAll), external_);
  EXPECT_EQ(Resolve(u".Calc/Print", ZynFilterAll), nullptr);
  EXPECT_EQ(Resolve(u"/Nowhere/Print", ZynFilterAll), nullptr);
  EXPECT_EQ(Resolve(u"/Calc/Print/x", ZynFilterAll), nullptr);  // Print is no adapter
}

// A lone surrogate is a character of the name like any other: names that
// differ only there are different names, each found by its own path.
TEST_F(BrokerPathTest, LoneSurrogatesAreKept) {
  const char16_t high[] = {u'/', u'C', u'a', u'l', u'c', u'/', u'a', 0xD800, 0};
  const char16_t low[] = {u'/', u'C', u'a', u'l', u'c', u'/', u'a', 0xDC01, 0};
  const char16_t highName[] = {u'a', 0xD800, 0};
  ZynPath first, second;
  ASSERT_TRUE(ZynParsePath(high, &first));
  ASSERT_TRUE(ZynParsePath(low, &second));
  ASSERT_EQ(first.components.size(), 2u);
  ASSERT_EQ(second.components.size(), 2u);
  EXPECT_NE(first.components[1], second.components[1]);
  EXPECT_EQ(std::u16string(first.components[1]->WideText()), (std::u16string{u'/', u'a', 0xD800}));

  auto* member = new ZynLibraryMember(ZuInternW(highName), ZynKindFunction, 0, 1, 0);
  calc_->AddMember(member);
  EXPECT_EQ(Resolve(high, ZynFilterAll), member);
  EXPECT_EQ(Resolve(low, ZynFilterAll), nullptr);
  EXPECT_EQ(Resolve(u"/Calc/a", ZynFilterAll), nullptr);
  EXPECT_EQ(std::u16string(member->QualifiedName()->WideText()), std::u16string(high));
}

TEST_F(BrokerPathTest, ResolutionThroughALibraryAdapter) {
  Configure(TestAdapterConfiguration());
  auto resolve = [&](const char16_t* text, uint8_t filter) {
    ZynPath path;
    ZynParsePath(text, &path);
    ZynPathCursor cursor{&path};
    ZynToplevel* found = broker_->ResolvePath(cursor, 1, -1, -1, 0, filter, nullptr);
    // The name is read before the release, after which the object may be gone.
    std::string result = found ? Text(found->QualifiedName()) : "none";
    ZynRelease(found);
    return result;
  };
  EXPECT_EQ(resolve(u"/TestAdapter/Nested", ZynFilterAdapters), "/TestAdapter/Nested");
  // Lower-case text still finds the object, and the answer is its own qualified name, in the
  // external form, not the path asked for.
  EXPECT_EQ(resolve(u"/testadapter/nested/inner", ZynFilterAll), "/TestAdapter:inner");
  EXPECT_EQ(resolve(u"/TestAdapter:inner", ZynFilterAll), "/TestAdapter:inner");
  EXPECT_EQ(resolve(u"/TestAdapter/Item", ZynFilterAll), "/TestAdapter/Item");
  EXPECT_EQ(resolve(u"/TestAdapter:item#/ext", ZynFilterAll), "/TestAdapter:item#/ext");
}

}  // namespace
