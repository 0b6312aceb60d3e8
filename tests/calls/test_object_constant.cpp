// A registry constant that holds an object: the test adapter's Origin, a
// Counter of the value 42. A variable named like it (as a program read
// from its image has it) is bound to the object again.
#include <gtest/gtest.h>

#include "foundation/zuengine.h"
#include "symbols/biregistry.h"
#include "symbols/biregistryconst.h"
#include "symbols/bisym.h"
#include "symbols/bisym_table.h"
#include "tests/calls/calc_fixture.h"

namespace {

using ObjectConstantTest = CalcTest;

// A variable of the test's module (which frees it) of that name.
BiSymbol* Variable(const char* name) {
  BiSymbol* symbol = FindOrDeclareName(name, nullptr, 0, true, false, nullptr);
  if (symbol) symbol->kind = kSymbolVariable;
  return symbol;
}

TEST_F(ObjectConstantTest, AConstantHoldingAnObjectNamesItsClassAndHandle) {
  const ZbiRegistryServices* registry = ZuGetEngineServices().registry;
  ASSERT_NE(registry, nullptr);
  ASSERT_NE(registry->objectConstant, nullptr);
  const char* className = nullptr;
  uintptr_t handle = 0;
  EXPECT_EQ(registry->objectConstant(Variable("Origin"), &className, &handle), 0);
  EXPECT_STREQ(className, "Counter");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(*reinterpret_cast<const int32_t*>(handle), 42);
  // A constant of a number, and a name the registry does not know.
  for (const char* name : {"Limit", "Nowhere"})
    EXPECT_EQ(registry->objectConstant(Variable(name), &className, &handle), -1)
        << name;
}

TEST_F(ObjectConstantTest, AVariableNamedLikeTheConstantIsBoundToIt) {
  BiSymbol* origin = Variable("Origin");
  ASSERT_TRUE(BindRegistryObjectConstant(origin));
  EXPECT_NE(origin->flags & kFlagRegistryObjectConstant, 0u);
  EXPECT_NE(origin->kindWords.variable.storage, nullptr);
  EXPECT_FALSE(BindRegistryObjectConstant(Variable("Limit")));
}

}  // namespace
