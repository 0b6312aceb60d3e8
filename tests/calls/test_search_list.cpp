/*
 * Tests the search list, which holds adapters under numeric keys and finds their members by name
 * and filter, and the import of what it finds as BASIC symbols. SetUp fills two adapters but puts
 * neither on the list; each test enters the ones it needs, or reaches them by a restricting
 * adapter or a broker path. The first three tests cover the lookup itself. The others import a
 * function, a structure and a class and check the symbols that result.
 */
#include <gtest/gtest.h>

#include "broker/zynargument.h"
#include "broker/zynclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynfundamental.h"
#include "broker/zynstruct.h"
#include "symbols/biregistry.h"
#include "symbols/biresolveclass.h"
#include "tests/calls/calls_fixture.h"

namespace {

// Its address identifies the function in the import test; the tests do not call it.
int32_t Add(int32_t a, int32_t b) { return a + b; }

// The adapter "Calc" publishes the function Add(a, b), the structure
// Point and the class Counter; the adapter "Other" publishes the class
// Gauge.
class SearchListTest : public CallsTest {
protected:
  void SetUp() override {
    CallsTest::SetUp();
    calc_ = NewAdapter("Calc");
    other_ = NewAdapter("Other");
    auto* add = new ZynCodedFunction(ZuIntern("Add"), Builtin(ZynSubSignedLong), false, false, 0,
                                     reinterpret_cast<void*>(&Add), 65);
    add->AddArgument(new ZynArgument(ZuIntern("a"), Builtin(ZynSubSignedLong), 0));
    add->AddArgument(new ZynArgument(ZuIntern("b"), Builtin(ZynSubSignedLong), 0));
    Publish(calc_, add);
    auto* point = new ZynStruct(ZuIntern("Point"),
                                {ZynStructMember::Create("x", Builtin(ZynSubSignedLong)),
                                 ZynStructMember::Create("y", Builtin(ZynSubSignedLong))});
    // Gives the structure its size, which the imported type is expected to take over: two
    // SignedLong members of 4 bytes make 8.
    point->Layout(true, 0, 0, true);
    Publish(calc_, point);
    counter_ = new ZynClass(ZuIntern("Counter"), 0);
    Publish(calc_, counter_);
    Publish(other_, new ZynClass(ZuIntern("Gauge"), 0));
    WillImport("Point");
  }

  // AddRef and Release bracket AddMember, so the member stays alive during the call and no
  // reference remains with the fixture. counter_ is therefore a plain pointer that relies on
  // calc_.
  static void Publish(ZynSimpleAdapter* adapter, ZynToplevel* member) {
    member->AddRef();
    adapter->AddMember(member);
    member->Release();
  }

  // Whether the search list finds the name with the filter.
  static bool Finds(const char* name, uint8_t filter) {
    // Lookup hands over a reference, which is given back at once. Afterwards the pointer is
    // compared with null and not dereferenced. ZynRelease is also reached with null when nothing
    // was found.
    ZynToplevel* found = List()->Lookup(name, filter);
    ZynRelease(found);
    return found != nullptr;
  }

  ZynSimpleAdapter* calc_ = nullptr;
  ZynSimpleAdapter* other_ = nullptr;
  ZynClass* counter_ = nullptr;
};

TEST_F(SearchListTest, EntriesCountPerAdapterAndKey) {
  List()->Add(calc_, 5, 0);
  List()->Add(calc_, 5, 0);
  List()->Add(other_, 2, 0);
  // Three calls of Add make two entries: the second one for Calc under key 5 raises that entry's
  // count instead of adding another.
  EXPECT_EQ(List()->Count(), 2);
  EXPECT_TRUE(Finds("gauge", ZbiFilterClasses)) << "the lower key is asked first";
  EXPECT_EQ(List()->Remove(calc_, 5), 0);
  EXPECT_TRUE(Finds("Counter", ZbiFilterClasses)) << "counted twice, removed once";
  EXPECT_EQ(List()->Remove(calc_, 5), 0);
  EXPECT_FALSE(Finds("Counter", ZbiFilterClasses));
  // Both uses of the entry are gone by now, so Remove reports -1 instead of 0.
  EXPECT_EQ(List()->Remove(calc_, 5), -1);
}

TEST_F(SearchListTest, ARegistryAdapterRestrictsTheLookups) {
  // Other is the one ordinary entry; Calc is never added here, so "COUNTER" can be found through
  // the restriction alone.
  List()->Add(other_, 0, 1);
  ZbiUseRegistryAdapter(nullptr, calc_);
  EXPECT_TRUE(Finds("COUNTER", ZbiFilterClasses));
  EXPECT_FALSE(Finds("Gauge", ZbiFilterClasses)) << "only the restricting adapter is asked";
  EXPECT_FALSE(Finds("Counter", ZbiFilterFunctions)) << "the filter holds";
  ZbiUseRegistryAdapter(nullptr, other_);
  // One ordinary entry plus one restricting entry. Changing the restriction from Calc to Other
  // leaves the total at 2, and lifting it with null brings the count down to 1.
  EXPECT_EQ(List()->Count(), 2) << "the restricting entry is replaced";
  EXPECT_FALSE(Finds("Counter", ZbiFilterClasses));
  ZbiUseRegistryAdapter(nullptr, nullptr);
  EXPECT_EQ(List()->Count(), 1);
  EXPECT_TRUE(Finds("Gauge", ZbiFilterClasses));
}

// No adapter is added to the list in this test. A name that starts with a slash goes through the
// broker and needs no entry, but it does need SetBroker.
TEST_F(SearchListTest, PathsResolveThroughTheBroker) {
  EXPECT_FALSE(Finds("/Calc/Add", ZbiFilterFunctions)) << "no broker yet";
  List()->SetBroker(broker_.get());
  EXPECT_TRUE(Finds("/Calc/Add", ZbiFilterFunctions));
  // Path lookups ignore case as plain names do, and the filter applies to them too: the function
  // is not found when classes are asked for.
  EXPECT_TRUE(Finds("/calc/point", ZbiFilterTypes));
  EXPECT_FALSE(Finds("/Calc/Add", ZbiFilterClasses));
  // A path of one part names the adapter itself, so it takes the filter for adapters.
  EXPECT_TRUE(Finds("/Other", ZynFilterAdapters));
  EXPECT_FALSE(Finds("Add", ZbiFilterFunctions)) << "a plain name needs an entry";
}

TEST_F(SearchListTest, AFunctionIsDeclaredAsANativeProcedure) {
  List()->Add(calc_, 0, 1);
  // Returns 0 when the function was found and declared, -1 for an unknown name such as "Subtract".
  // The symbol is then found as "Add" although "add" was asked for.
  ASSERT_EQ(RegistryImportFunction("add"), 0);
  BiSymbol* add = Find("Add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->kind, kSymbolNative);
  EXPECT_EQ(add->typeCode, kTypeLong);
  EXPECT_TRUE(add->flags & kFlagExternal);
  EXPECT_NE(add->kindWords.native.registryFunction, nullptr);
  EXPECT_EQ(add->kindWords.native.entry, reinterpret_cast<void*>(&Add));
  EXPECT_EQ(add->kindWords.native.callingValue, 1);
  ASSERT_EQ(add->kindWords.native.parameterCount, 2);
  // The head of the parameter list, so the first parameter is "a".
  BiSymbol* a = add->kindWords.native.parameters;
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "a");
  EXPECT_EQ(a->typeCode, kTypeLong);
  EXPECT_EQ(RegistryImportFunction("Subtract"), -1);
  void* entry = nullptr;
  // A direct lookup, in yet another case, has to give the same function object that the import
  // stored in the symbol, with the entry address through the last argument.
  EXPECT_EQ(ZbiFindRegistryFunction(nullptr, nullptr, "ADD", true, &entry),
            add->kindWords.native.registryFunction);
  EXPECT_EQ(entry, reinterpret_cast<void*>(&Add));
}

TEST_F(SearchListTest, ATypeIsDeclaredAsAUserType) {
  List()->Add(calc_, 0, 1);
  BiSymbol* point = RegistryImportType("point");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->typeCode, kTypeUserType);
  EXPECT_EQ(point->size, 8);
  // A second import returns the symbol already made, not a second type of that name.
  EXPECT_EQ(RegistryImportType("Point"), point);
  EXPECT_EQ(RegistryImportType("Counter"), nullptr) << "a class is no type";
}

TEST_F(SearchListTest, AClassIsBoundToItsRegistryClass) {
  List()->Add(calc_, 0, 1);
  EXPECT_TRUE(RegistryIsClass("counter"));
  // Gauge exists in Other, but that adapter is not on the list, so the name is no registry class
  // here.
  EXPECT_FALSE(RegistryIsClass("Gauge"));
  EXPECT_EQ(RegistryClassAdapter("Counter"), calc_);
  BiSymbol* counter = GetClassByName("Counter", true, true);
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(counter->flags & kFlagExternal);
  ASSERT_NE(counter->registryBinding, nullptr);
  EXPECT_EQ(counter->registryBinding->boundClass, counter_);
  EXPECT_EQ(counter->registryOwner, calc_);
  // A class is assignable from a bound class it derives from, and any
  // class from the generic object reference.
  EXPECT_TRUE(RegistryIsAssignableClass(counter, counter));
  BiSymbol* generic = ModuleType("OBJECTREFERENCE", kTypeObject);
  EXPECT_TRUE(RegistryIsAssignableClass(counter, generic));
  // This type has no registry class behind it, unlike Counter, and is not the generic reference,
  // so nothing makes Counter assignable to it.
  BiSymbol* plain = ModuleType("Plain", kTypeObject);
  EXPECT_FALSE(RegistryIsAssignableClass(counter, plain));
  int32_t index = 0;
  // Counter was made without a base class, so the walk over base names ends at its first step.
  EXPECT_EQ(RegistryNextBaseClassName(counter, &index), nullptr);
  // Unbinding clears the binding but leaves the symbol itself, which is still read on the next
  // line.
  ZbiUnbindSymbol(counter);
  EXPECT_EQ(counter->registryBinding, nullptr);
}

}  // namespace
