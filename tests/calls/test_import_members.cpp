// Members of registry classes declared as compiler symbols when the
// compiler meets their names: a property with its accessors, an indexed
// property with its index, a method.
#include <gtest/gtest.h>

#include "broker/zynargument.h"
#include "broker/zyncodedclass.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynproperty.h"
#include "symbols/biregistry.h"
#include "tests/calls/calc_fixture.h"

namespace {

int32_t Native() { return 0; }

class ImportMembersTest : public CalcTest {
protected:
  // Returns the first symbol in the sibling chain whose name matches. A null list head and a chain
  // without a match both give nullptr, so callers can pass a class's list before anything has been
  // declared in it.
  static BiSymbol* Named(BiSymbol* list, const char* name) {
    for (BiSymbol* symbol = list; symbol; symbol = symbol->sibling)
      if (NamesEqual(symbol->name, name)) return symbol;
    return nullptr;
  }
};

TEST_F(ImportMembersTest, APropertyIsDeclaredWithItsGetterAndSetter) {
  BiSymbol* counter = ClassSymbol("Counter");
  ASSERT_NE(counter, nullptr);
  BiSymbol* into = counter;
  // The class pointer goes in by address, so the import is able to change it. The next check
  // requires that it still names Counter after the import.
  ASSERT_TRUE(RegistryImportClassMember(&into, "value"));
  EXPECT_EQ(into, counter);
  BiSymbol* value = Named(counter->kindWords.type.properties, "Value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->kind, kSymbolProperty);
  EXPECT_EQ(value->typeCode, kTypeLong);
  EXPECT_TRUE(value->flags & kFlagDefaultMember);
  EXPECT_TRUE(value->flags & kFlagExternal);
  const PropertyWords& words = value->kindWords.property;
  ASSERT_NE(words.getAccessor, nullptr);
  EXPECT_EQ(words.getAccessor->kind, kSymbolNative);
  EXPECT_EQ(words.getAccessor->typeCode, kTypeLong);
  ASSERT_NE(words.letAccessor, nullptr);
  EXPECT_EQ(words.letAccessor->typeCode, kTypeNone);
  // The Let accessor's single parameter is the assigned value. It must not be mixed up with the
  // property's own parameterCount, which counts indexes and stays 0 here.
  EXPECT_EQ(words.letAccessor->kindWords.native.parameterCount, 1);
  EXPECT_EQ(words.parameterCount, 0) << "no index";
}

TEST_F(ImportMembersTest, AMethodIsDeclaredAndAnUnknownNameIsNot) {
  BiSymbol* tally = ClassSymbol("Tally");
  ASSERT_NE(tally, nullptr);
  BiSymbol* into = tally;
  ASSERT_TRUE(RegistryImportClassMember(&into, "ADD")) << "inherited from Counter";
  // The search runs over Tally's own method list: an inherited method is declared in the class
  // that was asked for, not only in the base.
  BiSymbol* add = Named(tally->kindWords.type.methods, "Add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->kind, kSymbolNative);
  EXPECT_EQ(add->typeCode, kTypeLong);
  ASSERT_EQ(add->kindWords.native.parameterCount, 1);
  EXPECT_STREQ(add->kindWords.native.parameters->name, "n");
  EXPECT_FALSE(RegistryImportClassMember(&into, "Weight"));
  // A refused import must leave no half-made symbol behind in the method list.
  EXPECT_EQ(Named(tally->kindWords.type.methods, "Weight"), nullptr);
}

// A property that takes an index is imported with the index as its own
// parameter.
TEST_F(ImportMembersTest, AnIndexedPropertyTakesItsIndex) {
  auto* grid = new ZynCodedClass(ZuIntern("Grid"), nullptr, nullptr, nullptr, nullptr, 0, 1, 0);
  // Native only supplies an address for the getter, since the test declares the member and calls
  // nothing.
  auto* getter = new ZynCodedFunction(ZuIntern("GetCell"), ZynBuiltInType(ZynSubSignedLong), true,
                                      true, 0, reinterpret_cast<void*>(&Native), 0x41);
  // The property's index is described by the getter's argument: the name row given here is the one
  // expected on the imported parameter below.
  getter->AddArgument(new ZynArgument(ZuIntern("row"), ZynBuiltInType(ZynSubSignedLong), 0));
  grid->AddMember(new ZynCodedProperty(ZuIntern("Cell"), ZynBuiltInType(ZynSubSignedLong), getter,
                                       nullptr, ZynPropertyIndexed));
  // The test's own reference covers the AddMember call and is dropped straight after, so the
  // lookup of Grid below relies on the adapter keeping the class.
  grid->AddRef();
  static_cast<ZynSimpleAdapter*>(calc_)->AddMember(grid);
  grid->Release();

  BiSymbol* symbol = ClassSymbol("Grid");
  ASSERT_NE(symbol, nullptr);
  BiSymbol* into = symbol;
  ASSERT_TRUE(RegistryImportClassMember(&into, "Cell"));
  BiSymbol* cell = Named(symbol->kindWords.type.properties, "Cell");
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->flags & kFlagEventOrParameterList);
  const PropertyWords& words = cell->kindWords.property;
  ASSERT_NE(words.parameters, nullptr);
  EXPECT_STREQ(words.parameters->name, "row");
  EXPECT_EQ(words.parameterCount, 1);
  EXPECT_NE(words.getAccessor, nullptr);
  // The property was built with nullptr in place of a setter, so it gets no Let accessor.
  EXPECT_EQ(words.letAccessor, nullptr);
}

}  // namespace
