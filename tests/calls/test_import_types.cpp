/*
 * Checks how registry types turn into the interpreter's type codes and, for structures, pointers
 * and arrays, into type symbols that can be looked up by name afterwards. A test builds or fetches
 * a registry type, passes it to Convert, and then inspects the returned code, replacement_ and the
 * symbol that ZbiImportedType gives. ErrorOf runs the same conversion in compile mode, where a
 * failure abandons it, and reports the first error number recorded. The fixture keeps references
 * to its structures and to the replacements it receives, so pointers compared later in a test are
 * still alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zynarray.h"
#include "broker/zynfundamental.h"
#include "broker/zynpointer.h"
#include "broker/zynsafearray.h"
#include "broker/zynstruct.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/bistringcell.h"
#include "foundation/zuexcept.h"
#include "symbols/bipredef.h"
#include "tests/calls/calls_fixture.h"

namespace {

class ImportTypesTest : public CallsTest {
protected:
  // The type code, with the replacement when one is allowed; the
  // replacement's reference is kept by the test.
  int32_t Convert(ZynType* type, bool allowReplacement) {
    ZynType* replacement = nullptr;
    // A null second argument tells the conversion that it may not replace the type. The local
    // starts as null, so replacement_ never carries over a result from an earlier call.
    const int32_t code = ZbiCvtToInterpType(type, allowReplacement ? &replacement : nullptr);
    replacement_ = replacement;
    // The conversion hands over a reference with the replacement. Hold adopts it without an
    // AddRef, and asking twice for the same replacement therefore gives two holds that each
    // release one use.
    if (replacement) held_.emplace_back(replacement);
    return code;
  }

  // The error a conversion raises while compiling (which abandons it).
  int32_t ErrorOf(ZynType* type, bool allowReplacement) {
    // The guard limits compile mode to this function. Clearing the list first makes front() the
    // error of this conversion and not of an earlier one; 0 means that nothing was recorded.
    ZuEngineModeGuard compiling(EngineModeCompile);
    Errors().clear();
    EXPECT_THROW(Convert(type, allowReplacement), ZuCompileAbandon);
    return Errors().empty() ? 0 : Errors().front();
  }

  ZynStruct* Struct(const char* name, std::vector<ZynStructMember*> members) {
    auto* structure = new ZynStruct(ZuIntern(name));
    for (ZynStructMember* member : members) structure->AddMember(member);
    // Members given without offsets are placed by Layout, so it must run before the structure is
    // converted. Structures whose members bring their own offsets pass false as the first argument
    // instead.
    structure->Layout(true, 0, 0, true);
    // The structure is new and the test has no reference to it yet, so the hold takes one of its
    // own.
    held_.emplace_back(structure, true);
    WillImport(name);
    return structure;
  }

  static std::vector<BiSymbol*> Members(BiSymbol* type) {
    std::vector<BiSymbol*> members;
    // Follows the sibling chain, so an index in the result is the member's position in the
    // structure.
    for (BiSymbol* m = type->kindWords.type.typeMembers; m; m = m->sibling) members.push_back(m);
    return members;
  }

  ZynType* replacement_ = nullptr;

private:
  // Use references the test holds on what it made or was given.
  struct Hold {
    // With take the hold adds a use of its own; without it, it adopts one the test already owns.
    // The destructor releases one use in either case.
    explicit Hold(ZynType* type, bool take = false) : type(type) {
      if (take) type->AddRef();
    }
    // The source is emptied so that a reference is released once when held_ grows and moves its
    // elements. The emptied hold then passes null to ZynRelease.
    Hold(Hold&& other) noexcept : type(other.type) { other.type = nullptr; }
    ~Hold() { ZynRelease(type); }
    ZynType* type;
  };
  std::vector<Hold> held_;
};

TEST_F(ImportTypesTest, TypesTheInterpreterTakesAsTheyAre) {
  struct Case {
    int32_t index;
    int32_t code;
  };
  // Unsigned short and wide character pass as Integer although the interpreter has no such types
  // of its own. What counts here is that no replacement is needed, which the second check in the
  // loop confirms.
  for (const Case& c : {Case{ZynSubVoid, kTypeNone}, Case{ZynSubSignedLong, kTypeLong},
                        Case{ZynSubUnsignedShort, kTypeInteger}, Case{ZynSubFloat, kTypeSingle},
                        Case{ZynSubDouble, kTypeDouble}, Case{ZynIndexWideString, kTypeString},
                        Case{ZynIndexString, kTypeCString}, Case{ZynIndexVariant, kTypeVariant},
                        Case{ZynIndexWideChar, kTypeInteger},
                        Case{ZynIndexGenericPointer, kTypeAddress}}) {
    EXPECT_EQ(Convert(Builtin(c.index), true), c.code) << "registry index " << c.index;
    EXPECT_EQ(replacement_, nullptr) << "registry index " << c.index;
  }
}

TEST_F(ImportTypesTest, ANarrowNumberNeedsAReplacement) {
  // Without leave to replace, the type is a mismatch. With it, the byte is widened to a signed
  // short and comes back as Integer, while a long double is brought down to Double.
  EXPECT_EQ(ErrorOf(Builtin(ZynSubUnsignedByte), false), kTypeMismatch);
  EXPECT_EQ(Convert(Builtin(ZynSubUnsignedByte), true), kTypeInteger);
  EXPECT_EQ(replacement_, Builtin(ZynSubSignedShort));
  EXPECT_EQ(Convert(Builtin(ZynSubLongDouble), true), kTypeDouble);
  EXPECT_EQ(replacement_, Builtin(ZynSubDouble));
}

TEST_F(ImportTypesTest, AnOleStringBecomesACString) {
  EXPECT_EQ(Convert(Builtin(ZynIndexBString), true), kTypeCString);
  EXPECT_EQ(replacement_, Builtin(ZynIndexString));
  EXPECT_EQ(ErrorOf(Builtin(ZynIndexBString), false), kTypeMismatch);
}

TEST_F(ImportTypesTest, ASafeArrayHasNoDimensionCountToImport) {
  auto* doubles = new ZynOleSafeArray(ZuIntern("Doubles"), Builtin(ZynSubDouble),
                                      Builtin(ZynIndexGenericPointer));
  // This array does not go through held_, so the test takes a reference that lasts through the
  // abandoned conversion and releases it by hand.
  doubles->AddRef();
  // Replacement is allowed here, so the error comes from the dimension count and not from a type
  // that needed replacing.
  EXPECT_EQ(ErrorOf(doubles, true), kWrongDimensionCount);
  doubles->Release();
}

TEST_F(ImportTypesTest, AStructureBecomesAUserTypeWithItsMembers) {
  ZynStruct* pair = Struct("Pair", {ZynStructMember::Create("a", Builtin(ZynSubSignedShort)),
                                    ZynStructMember::Create("b", Builtin(ZynSubDouble))});
  EXPECT_EQ(Convert(pair, true), kTypeUserType);
  EXPECT_EQ(replacement_, nullptr);
  // The lookup ignores case: the structure was named Pair.
  BiSymbol* type = ZbiImportedType("PAIR");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->kind, kSymbolType);
  EXPECT_EQ(type->typeCode, kTypeUserType);
  // The short a lies at 0 and takes 2 bytes; the double b is aligned to 8, so the structure ends
  // at 8 + 8 = 16.
  EXPECT_EQ(type->size, 16);
  // No replacement was needed, so the symbol refers to the very structure that was passed in.
  EXPECT_EQ(type->registryClass, pair);
  EXPECT_TRUE(type->flags & kFlagExternal);
  const std::vector<BiSymbol*> members = Members(type);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_STREQ(members[0]->name, "a");
  EXPECT_EQ(members[0]->typeCode, kTypeInteger);
  EXPECT_EQ(members[0]->kindWords.typeMember.offset, 0);
  EXPECT_EQ(members[0]->size, 2);
  EXPECT_STREQ(members[1]->name, "b");
  EXPECT_EQ(members[1]->typeCode, kTypeDouble);
  EXPECT_EQ(members[1]->kindWords.typeMember.offset, 8);
  EXPECT_EQ(members[1]->typeSymbol, PredefinedTypeSymbol(kTypeDouble));
  // The second time the table answers, with the same symbol.
  EXPECT_EQ(Convert(pair, true), kTypeUserType);
  EXPECT_EQ(ZbiImportedType("Pair"), type);
  // Forgetting a name ignores case as well, and the table then answers nullptr for it.
  ZbiForgetTypeName("pAIR");
  EXPECT_EQ(ZbiImportedType("Pair"), nullptr);
}

TEST_F(ImportTypesTest, AStructureOfNarrowNumbersIsReplacedMemberByMember) {
  ZynStruct* record = Struct("Record", {ZynStructMember::Create("c", Builtin(ZynSubSignedByte)),
                                        ZynStructMember::Create("d", Builtin(ZynSubSignedByte)),
                                        ZynStructMember::Create("n", Builtin(ZynSubSignedLong))});
  // The refused conversion comes first on purpose: the same structure must still be convertible
  // after it.
  EXPECT_EQ(ErrorOf(record, false), kTypeMismatch);
  EXPECT_EQ(Convert(record, true), kTypeUserType);
  ASSERT_NE(replacement_, nullptr);
  ASSERT_NE(replacement_, record);
  // The replacement keeps the name of the original, which is why the symbol is found under Record
  // below.
  EXPECT_EQ(replacement_->Name(), record->Name());
  BiSymbol* type = ZbiImportedType("Record");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->registryClass, replacement_);
  EXPECT_TRUE(type->flags & kFlagGlue29) << "made for a replacement";
  const std::vector<BiSymbol*> members = Members(type);
  ASSERT_EQ(members.size(), 3u);
  // Each member follows the one before, a number aligned to its size.
  EXPECT_EQ(members[0]->kindWords.typeMember.offset, 0);
  // The two signed bytes become Integers of 2 bytes, so d lies at 2 and n at 4. With 4 bytes for n
  // the whole takes 8.
  EXPECT_EQ(members[1]->kindWords.typeMember.offset, 2);
  EXPECT_EQ(members[2]->kindWords.typeMember.offset, 4);
  EXPECT_EQ(members[1]->typeCode, kTypeInteger);
  EXPECT_EQ(type->size, 8);
  // Asked again, the table hands the replacement back.
  EXPECT_EQ(Convert(record, true), kTypeUserType);
  EXPECT_EQ(replacement_, type->registryClass);
}

TEST_F(ImportTypesTest, TheInterpretersOwnValuesAreKnownByNameAndLayout) {
  // Name, member names and offsets repeat those of the interpreter's own Currency: lo at 0 and hi
  // at 4, 8 bytes in all. The offsets are given, so Layout is called with false.
  auto* currency = new ZynStruct(ZuIntern("Currency"),
                                 {ZynStructMember::Create("lo", Builtin(ZynSubSignedLong), 0),
                                  ZynStructMember::Create("hi", Builtin(ZynSubSignedLong), 4)});
  currency->Layout(false, 0, 0, true);
  currency->AddRef();
  EXPECT_EQ(Convert(currency, true), kTypeCurrency);
  // Here pStr is a generic pointer, whereas the interpreter's own structure uses the registry's
  // String type for it. The conversion recognises a String even so.
  auto* text = new ZynStruct(ZuIntern("BiString"),
                             {ZynStructMember::Create("pStr", Builtin(ZynIndexGenericPointer), 0),
                              ZynStructMember::Create("uLen", Builtin(ZynSubSignedLong), 8)});
  text->Layout(false, 0, 0, true);
  text->AddRef();
  EXPECT_EQ(Convert(text, true), kTypeString);
  ZynStruct* named = Struct("Named", {ZynStructMember::Create("id", Builtin(ZynSubSignedLong)),
                                      ZynStructMember::Create("name", text)});
  EXPECT_EQ(Convert(named, true), kTypeUserType);
  const std::vector<BiSymbol*> members = Members(ZbiImportedType("Named"));
  ASSERT_EQ(members.size(), 2u);
  // The nested structure becomes a plain String member instead of a member of a user type.
  EXPECT_EQ(members[1]->typeCode, kTypeString);
  EXPECT_EQ(members[1]->size, static_cast<int32_t>(sizeof(BiString)));
  // Values recognised as the interpreter's own get no entry in the table of imported types.
  EXPECT_EQ(ZbiImportedType("Currency"), nullptr);
  EXPECT_EQ(ZbiImportedType("BiString"), nullptr);
  currency->Release();
  text->Release();
}

TEST_F(ImportTypesTest, AStructureThatPointsToItselfIsImportedOnce) {
  // The pointer type needs the structure to exist, so Node is built with one member first and the
  // link is added afterwards.
  ZynStruct* node = Struct("Node", {ZynStructMember::Create("value", Builtin(ZynSubSignedLong))});
  auto* link = new ZynPointer(ZuIntern("NodeLink"), node);
  // The offset 8 leaves room for the 4-byte value and for the alignment of a pointer. The
  // structure has to be laid out again, because the first Layout knew nothing of this member.
  node->AddMember(ZynStructMember::Create("next", link, 8));
  node->Layout(false, 0, 0, true);
  WillImport("NodeLink");
  EXPECT_EQ(Convert(node, true), kTypeUserType);
  EXPECT_EQ(replacement_, nullptr);
  BiSymbol* type = ZbiImportedType("Node");
  ASSERT_NE(type, nullptr);
  const std::vector<BiSymbol*> members = Members(type);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[1]->typeCode, kTypeAddress);
  BiSymbol* pointer = members[1]->typeSymbol;
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer, ZbiImportedType("NodeLink"));
  // The circle closes on the same symbol: Node has next, next has the type NodeLink, and NodeLink
  // points to Node. A conversion that made a second Node symbol on the way would fail here.
  EXPECT_EQ(pointer->typeSymbol, type);
}

TEST_F(ImportTypesTest, AStructureNamedLikeATypeOfTheProgramIsRefused) {
  // The program's own type takes the name first, so the registry structure of that name is refused
  // and the table of imported types stays without it.
  ModuleType("Point", kTypeUserType);
  ZynStruct* point = Struct("Point", {ZynStructMember::Create("x", Builtin(ZynSubSignedLong))});
  EXPECT_EQ(ErrorOf(point, true), kAlreadyExists);
  EXPECT_EQ(ZbiImportedType("Point"), nullptr);
}

TEST_F(ImportTypesTest, ArraysBecomeFixedStringsAndArrayTypes) {
  auto* name = new ZynArray(ZuIntern("Name8"), Builtin(ZynIndexChar), 0, 8);
  name->AddRef();
  WillImport("Name8");
  EXPECT_EQ(Convert(name, true), kTypeString);
  BiSymbol* text = ZbiImportedType("Name8");
  ASSERT_NE(text, nullptr);
  // An array of 8 characters turns into a String of fixed length 8, told apart from an ordinary
  // String by the flag below.
  EXPECT_EQ(text->size, 8);
  EXPECT_TRUE(text->flags & kFlagFixedString);

  // Two dimensions, 1 to 3 and 0 to 1, which makes 3 * 2 = 6 doubles of 8 bytes.
  const int32_t lowers[] = {1, 0};
  const int32_t extents[] = {3, 2};
  auto* grid = new ZynArray(ZuIntern("Grid"), Builtin(ZynSubDouble), 2, lowers, extents);
  grid->AddRef();
  WillImport("Grid");
  EXPECT_EQ(Convert(grid, true), kTypeArray);
  BiSymbol* array = ZbiImportedType("Grid");
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->typeSymbol, PredefinedTypeSymbol(kTypeDouble));
  EXPECT_EQ(array->size, 6 * 8);
  ASSERT_NE(array->dimensions, nullptr);
  ASSERT_NE(array->dimensions->next, nullptr);
  EXPECT_EQ(array->dimensions->lowerBound, 1);
  EXPECT_EQ(array->dimensions->elementCount, 3);
  EXPECT_EQ(array->dimensions->stride, 8);
  // The first index moves fastest: its stride is one double, and the second skips a whole run of 3
  // * 8 = 24 bytes. Element (2, 1) thus lies at (2 - 1) * 8 + (1 - 0) * 24 = 32.
  EXPECT_EQ(array->dimensions->next->stride, 24);
  name->Release();
  grid->Release();
}

}  // namespace
