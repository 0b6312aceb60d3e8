/*
 * Checks how a late-bound member name is resolved against the class of an object, and when the
 * resulting record is reused. The helpers build classes with methods, properties and parameters by
 * hand, while Late makes the member symbol that stands for the name in a call. BindMember takes
 * the object's class, that symbol and the wanted result type, and the tests compare the returned
 * record with the symbols built before. Records pile up on the late member's callCache, so a test
 * can count them, and the fixture has to release them at the end.
 */
#include <gtest/gtest.h>

#include "calls/bicallbindings.h"
#include "calls/bimemberbinding.h"
#include "symbols/biclass.h"
#include "tests/symbols/classes_fixture.h"
#include "values/typecodes.h"

// Member binding: a member name bound to the class of the object a call is
// made on, the records kept on the member per class and accessor use.

namespace {

TypeWords& Words(BiSymbol* classSymbol) { return classSymbol->kindWords.type; }

BiSymbol* AddParameter(BiSymbol* procedure, const char* name, int32_t typeCode, uint32_t flags) {
  // Parameters stand in the order in which they are added, and the bound record keeps that order.
  // The flags are added to those AddMember may have set.
  BiSymbol* parameter = AddMember(procedure->kindWords.procedure.parameters, name,
                                  kSymbolVariable, procedure);
  parameter->typeCode = typeCode;
  parameter->flags |= flags;
  return parameter;
}

// A method of the class with its Me parameter.
BiSymbol* AddMethod(BiSymbol* classSymbol, const char* name, int32_t resultType) {
  BiSymbol* method = AddMember(Words(classSymbol).methods, name, kSymbolProcedure, classSymbol);
  method->typeCode = resultType;
  // Me is added first and so is parameter 0; a method without arguments of its own still has a
  // parameterCount of 1.
  AddParameter(method, "Me", kTypeObject, kFlagMe | kFlagHidden);
  return method;
}

// A property whose accessors are those asked for (a Let and a Set take one
// Integer value by reference).
BiSymbol* AddProperty(BiSymbol* classSymbol, const char* name, bool get, bool let, bool set) {
  BiSymbol* property =
      AddMember(Words(classSymbol).properties, name, kSymbolProperty, classSymbol);
  PropertyWords& words = property->kindWords.property;
  auto accessor = [&](int32_t resultType, bool value) {
    // An accessor carries the property's name but is made outside the class's lists. It is reached
    // through the property words, and its parent is the property and not the class.
    BiSymbol* procedure = NewSymbol(name, kSymbolProcedure);
    procedure->parent = property;
    procedure->typeCode = resultType;
    AddParameter(procedure, "Me", kTypeObject, kFlagMe | kFlagHidden);
    if (value) AddParameter(procedure, "v", kTypeInteger, kFlagByRef);
    return procedure;
  };
  // The Get returns an Integer, while Let and Set return nothing and take the value after Me. An
  // accessor that is not asked for is left as AddMember made it, which the Handle property below
  // depends on.
  if (get) words.getAccessor = accessor(kTypeInteger, false);
  if (let) words.letAccessor = accessor(kTypeNone, true);
  if (set) words.setAccessor = accessor(kTypeNone, true);
  return property;
}

int32_t RecordCount(const BiSymbol* member) {
  int32_t count = 0;
  // Each record is one binding kept on the member, so the count shows whether a call reused a
  // record or made a new one.
  for (const CallCacheEntry* record = member->callCache; record; record = record->next) ++count;
  return count;
}

class MemberBindingTest : public ClassTablesTest {
protected:
  void SetUp() override {
    ClassTablesTest::SetUp();
    // Late members live in a class of their own. The classes that are bound to hold only what the
    // test declared, and a name cannot be found there merely because a call used it.
    late_ = MakeClass("LateMembers");
  }
  void TearDown() override {
    // The records hang on the member symbols, so they are released before the base fixture takes
    // its tables down.
    for (BiSymbol* member : lateMembers_) ReleaseCallCache(member);
    ClassTablesTest::TearDown();
  }

  // The member symbol of a late-bound call of that name.
  BiSymbol* Late(const char* name) {
    BiSymbol* member = AddMember(Words(late_).methods, name, kSymbolProcedure, late_);
    // Remembered so that TearDown can release whatever records the bindings leave on this member.
    lateMembers_.push_back(member);
    return member;
  }

  BiSymbol* late_ = nullptr;
  std::vector<BiSymbol*> lateMembers_;
};

TEST_F(MemberBindingTest, AMethodBindsOncePerClassAndItsRecordIsReused) {
  BiSymbol* counter = MakeClass("Counter");
  BiSymbol* other = MakeClass("Other");
  BiSymbol* counterStep = AddMethod(counter, "Step", kTypeObject);
  BiSymbol* otherStep = AddMethod(other, "Step", kTypeObject);
  // Spelled in lower case while both classes declare Step, so binding has to ignore case.
  BiSymbol* step = Late("step");

  BoundMember first = BindMember(counter, step, kTypeObject);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->callingState, kCallingBasic);
  // The record points to the procedure declared in Counter and not to the late member that was
  // used to ask for it.
  EXPECT_EQ(first->procedure, counterStep);
  EXPECT_EQ(first->owningClass, counter);
  EXPECT_EQ(first->resultType, kTypeObject);
  ASSERT_EQ(first->parameterCount, 1);
  EXPECT_EQ(first->parameters[0].typeCode, kTypeObject);

  // Without result the same record serves: a method is no accessor.
  BoundMember again = BindMember(counter, step, kTypeNone);
  EXPECT_EQ(again.Get(), first.Get());
  EXPECT_EQ(RecordCount(step), 1);

  BoundMember onOther = BindMember(other, step, kTypeObject);
  ASSERT_TRUE(onOther);
  // A record belongs to one class. The same name on Other needs a second record, because its
  // procedure is a different one.
  EXPECT_NE(onOther.Get(), first.Get());
  EXPECT_EQ(onOther->procedure, otherStep);
  EXPECT_EQ(RecordCount(step), 2);
  // The records of both classes stay side by side; asking again for Other finds its own and adds
  // nothing.
  EXPECT_EQ(BindMember(other, step, kTypeObject).Get(), onOther.Get());
}

TEST_F(MemberBindingTest, APropertyBindsItsAccessorByTheUseOfTheResult) {
  BiSymbol* counter = MakeClass("Counter");
  BiSymbol* size = AddProperty(counter, "Size", true, true, true);
  BiSymbol* handle = AddProperty(counter, "Handle", true, false, true);
  BiSymbol* lateSize = Late("Size");
  BiSymbol* lateHandle = Late("Handle");

  // Asking for no result means an assignment here, so the Let accessor is chosen. With a result
  // wanted, as in the next binding, it is the Get.
  BoundMember let = BindMember(counter, lateSize, kTypeNone);
  ASSERT_TRUE(let);
  EXPECT_EQ(let->accessorMode, kAccessorLet);
  EXPECT_EQ(let->procedure, size->kindWords.property.letAccessor);
  EXPECT_EQ(let->resultType, kTypeNone);
  ASSERT_EQ(let->parameterCount, 2);
  // Parameter 0 is Me; parameter 1 is the value, whose by-reference flag is merged into the type
  // code.
  EXPECT_EQ(let->parameters[1].typeCode, kTypeInteger | kTypeByRef);

  BoundMember get = BindMember(counter, lateSize, kTypeVariant);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->accessorMode, kAccessorGet);
  EXPECT_EQ(get->procedure, size->kindWords.property.getAccessor);
  // The call asked for a Variant, but the record holds the accessor's own result type, Integer.
  EXPECT_EQ(get->resultType, kTypeInteger);
  // Same class and same name, yet two records: for a property the use of the result also decides
  // which record fits.
  EXPECT_EQ(RecordCount(lateSize), 2);
  EXPECT_EQ(BindMember(counter, lateSize, kTypeNone).Get(), let.Get());

  // Without a Let accessor a call without result takes the Set accessor.
  BoundMember set = BindMember(counter, lateHandle, kTypeNone);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->accessorMode, kAccessorSet);
  EXPECT_EQ(set->procedure, handle->kindWords.property.setAccessor);
}

TEST_F(MemberBindingTest, DataMembersAndMembersOfBasesBindAndUnknownNamesDoNot) {
  BiSymbol* base = MakeClass("Base");
  BiSymbol* derived = MakeClass("Derived");
  BaseClassEntry* entry = nullptr;
  // Derived gets Base as its base class, so Shared can be found through it although Derived does
  // not declare it.
  AddBaseClass(derived, base, true, &entry);
  ASSERT_NE(entry, nullptr);
  BiSymbol* inherited = AddMethod(base, "Shared", kTypeNone);
  BiSymbol* count = AddMember(Words(derived).memberVariables, "Count", kSymbolVariable, derived);
  count->typeCode = kTypeLong;

  BoundMember data = BindMember(derived, Late("count"), kTypeLong);
  ASSERT_TRUE(data);
  // A variable of the class binds too, but as a data member, and its result type is that of the
  // variable.
  EXPECT_EQ(data->callingState, kCallingDataMember);
  EXPECT_EQ(data->resultType, kTypeLong);

  BoundMember method = BindMember(derived, Late("Shared"), kTypeNone);
  ASSERT_TRUE(method);
  EXPECT_EQ(method->procedure, inherited);
  // The record keeps two classes apart: the one that declares the method, Base, and the one the
  // object has, Derived.
  EXPECT_EQ(method->owningClass, base);
  EXPECT_EQ(method->objectClass, derived);

  BiSymbol* unknown = Late("Nowhere");
  EXPECT_FALSE(BindMember(derived, unknown, kTypeNone));
  // A failed binding gives an empty BoundMember and leaves no record on the member.
  EXPECT_EQ(unknown->callCache, nullptr);
}

}  // namespace
