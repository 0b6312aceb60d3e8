/*
 * Exercises clearing and copying of interpreter values: strings, fixed-length strings, Variants,
 * objects, user types, arrays and whole procedure frames. Each test builds symbols that describe a
 * type, lays out matching raw memory, then passes symbol and address to ClearValue, CopyValue or
 * ClearFrameLocals. CopyValue works in place: the memory must already hold a shallow copy of the
 * source, and the call replaces shared pointers with owned ones or counts another use of an
 * object. Object releases are read back from the list behind Releases(). Texts and blocks that
 * outlive a call must be freed by the test itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "lifecycle_fixture.h"
#include "symbols/bivalue.h"

namespace {

using ValueTest = LifecycleTest;

// Takes the length from the BSTR itself rather than from a terminator, so embedded null characters
// would be compared too. The variant must hold a BSTR, because vt is not checked.
std::u16string BstrText(const VARIANT& variant) {
  return std::u16string(variant.bstrVal, SysStringLen(variant.bstrVal));
}

// Clearing.

TEST_F(ValueTest, ClearedStringIsEmptyAtTheSharedTextWhateverItsFlag) {
  struct Case {
    const char* text;
    uint32_t flag;
  };
  // The flag shares a word with the length, so the last case is an empty text whose length word is
  // nonzero. Clearing has to reset that whole word to 0.
  for (const Case& c : {Case{"owned", 0}, Case{"temporary", BiStringTemporary}, Case{"", 0},
                        Case{"", BiStringTemporary}}) {
    BiSymbol* variable = Variable(kTypeString);
    BiString value = OwnedString(c.text, c.flag);
    ClearValue(variable, &value, variable);
    // Compares addresses, not characters: a cleared String must point at the one shared empty
    // text, not at some other empty buffer.
    EXPECT_EQ(value.text, SharedEmptyText()) << c.text;
    EXPECT_EQ(value.length, 0u) << c.text;
  }
}

TEST_F(ValueTest, ClearedFixedLengthStringIsZeroedOverItsLengthOnly) {
  BiSymbol* variable = TypedVariable(kTypeString, FixedStringType(5), 5);
  // Three bytes more than the type's length of 5, so a clear that runs too far shows up as damage
  // to "FGH".
  char value[8];
  std::memcpy(value, "ABCDEFGH", sizeof value);
  ClearValue(variable, value, variable);
  EXPECT_EQ(std::string(value, 5), std::string(5, '\0'));
  EXPECT_EQ(std::string(value + 5, 3), "FGH");
}

TEST_F(ValueTest, ClearedVariantIsEmptyAndItsTextFreed) {
  BiSymbol* variable = Variable(kTypeVariant);
  VARIANT value = BstrVariant(u"text");
  ClearValue(variable, &value, variable);
  EXPECT_EQ(value.vt, VT_EMPTY);
  // The first clear left the variant empty, so it is refilled with a number to cover a payload
  // that owns no memory.
  value.vt = VT_R8;
  value.dblVal = 2.5;
  ClearValue(variable, &value, variable);
  EXPECT_EQ(value.vt, VT_EMPTY);
}

// A Variant drops one use of an object that others still use; at its last
// use the object goes through the interpreter's release with the variable
// as context. The flag bits above the use count stay.
TEST_F(ValueTest, ClearedObjectVariantReleasesOnlyTheLastUse) {
  struct Case {
    uint32_t countBefore;
    uint32_t countAfter;
    bool released;
  };
  // A flag bit above the use count. With kOwned | 1 the whole word is not 1, yet this is the last
  // use, so the decision to release must look at the count bits alone; the word then ends as
  // kOwned.
  constexpr uint32_t kOwned = 1u << 27;
  for (const Case& c : {Case{3, 2, false}, Case{kOwned | 2, kOwned | 1, false},
                        Case{1, 0, true}, Case{kOwned | 1, kOwned, true}}) {
    // The list keeps growing across calls, so it is emptied each round; otherwise the size check
    // below would count releases from earlier cases.
    Releases().clear();
    BiSymbol* variable = Variable(kTypeVariant);
    // A second symbol, distinct from the cleared variable, so that swapping the symbol and context
    // arguments on the way to the release would be noticed.
    BiSymbol* context = Variable(kTypeVariant);
    ObjectRef object{};
    object.count = c.countBefore;
    VARIANT value = ObjectVariant(&object);
    ClearValue(variable, &value, context);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(object.count, c.countAfter) << c.countBefore;
    // Stops the test on a mismatch, since the checks below index the first record.
    ASSERT_EQ(Releases().size(), c.released ? 1u : 0u) << c.countBefore;
    if (c.released) {
      EXPECT_EQ(Releases()[0].object, &object);
      EXPECT_EQ(Releases()[0].symbol, variable);
      EXPECT_EQ(Releases()[0].context, context);
    }
  }
}

// An empty Object slot is still handed over: an automatic form variable
// gets its fresh form object there.
TEST_F(ValueTest, ClearedObjectSlotGoesToTheInterpretersRelease) {
  BiSymbol* variable = Variable(kTypeObject);
  ObjectRef object{};
  object.count = 1;
  for (ObjectRef* held : {&object, static_cast<ObjectRef*>(nullptr)}) {
    Releases().clear();
    // ClearValue receives the address of this slot, not the object's. The slot must end null while
    // the release still sees the pointer it held before.
    ObjectRef* slot = held;
    ClearValue(variable, &slot, variable);
    ASSERT_EQ(Releases().size(), 1u);
    EXPECT_EQ(Releases()[0].object, held);
    EXPECT_EQ(slot, nullptr);
  }
}

TEST_F(ValueTest, ClearedPlainValueIsZeroedOverItsSize) {
  for (int32_t typeCode : {kTypeInteger, kTypeLong, kTypeDouble, kTypeCurrency}) {
    BiSymbol* variable = Variable(typeCode);
    // Larger than the types tested, and filled with a nonzero pattern. For the two-byte Integer,
    // bytes 0 and 1 must become 0 and bytes 2 to 15 must stay 0xAB.
    unsigned char value[16];
    std::memset(value, 0xAB, sizeof value);
    ClearValue(variable, value, variable);
    const auto size = static_cast<size_t>(BuiltinTypeLayout(typeCode).size);
    for (size_t i = 0; i < sizeof value; ++i)
      EXPECT_EQ(value[i], i < size ? 0 : 0xAB) << typeCode << " byte " << i;
  }
}

TEST_F(ValueTest, ClearValueLeavesNullAddressesAndUndefinedVariables) {
  BiSymbol* variable = Variable(kTypeString);
  ClearValue(variable, nullptr, variable);
  // Without this flag the variable counts as having no value yet, so its memory must not be read
  // as a String or freed.
  variable->flags &= ~kFlagDefined;
  BiString value = OwnedString("kept");
  ClearValue(variable, &value, variable);
  EXPECT_EQ(TextOf(value), "kept");
  // The text survived the call, so the test still owns it and has to free it.
  FreeString(value.text, value.length);
}

// Outer: name As String, inner As Inner, code As String * 4, count As
// Integer; Inner: note As Variant, text As String, number As Long.
struct NestedType {
  // The first two are the type symbols themselves; the remaining fields are member symbols, which
  // carry the offsets.
  BiSymbol* inner;
  BiSymbol* outer;
  BiSymbol* name;
  // The member of Outer whose type is Inner. Its offset is the base to add when reaching note,
  // text or number inside an Outer value.
  BiSymbol* innerMember;
  BiSymbol* code;
  BiSymbol* count;
  BiSymbol* note;
  BiSymbol* text;
  BiSymbol* number;
};

class NestedTypeTest : public ValueTest {
protected:
  // Inner has to be complete before Outer, because innerMember is built from it. Offsets and sizes
  // are read from the symbols only after UserType has taken the members.
  NestedType MakeNestedType() {
    NestedType t{};
    t.note = Member(Builtin(kTypeVariant));
    t.text = Member(Builtin(kTypeString));
    t.number = Member(Builtin(kTypeLong));
    t.inner = UserType({t.note, t.text, t.number});
    t.name = Member(Builtin(kTypeString));
    t.innerMember = Member(t.inner);
    t.code = Member(FixedStringType(4));
    t.count = Member(Builtin(kTypeInteger));
    t.outer = UserType({t.name, t.innerMember, t.code, t.count});
    return t;
  }

  template <typename T>
  static T& At(std::vector<unsigned char>& value, const BiSymbol* member, size_t base = 0) {
    // A member's offset is relative to its own type. For members of Outer the base stays 0; for
    // note it is innerMember's offset, giving base + note's offset from the start of the value.
    return *reinterpret_cast<T*>(value.data() + base + member->kindWords.typeMember.offset);
  }

  // Fills a zeroed value of Outer.
  static std::vector<unsigned char> Fill(const NestedType& t) {
    // The vector starts with all bytes zero, and it frees only its own bytes: the texts stored in
    // it must be released through ClearValue.
    std::vector<unsigned char> value(static_cast<size_t>(t.outer->size));
    const size_t inner = static_cast<size_t>(t.innerMember->kindWords.typeMember.offset);
    At<BiString>(value, t.name) = OwnedString("outer");
    At<VARIANT>(value, t.note, inner) = BstrVariant(u"note");
    At<BiString>(value, t.text, inner) = OwnedString("inner");
    At<int32_t>(value, t.number, inner) = 42;
    // A fixed-length string is stored as its bare characters, so exactly four bytes are copied and
    // the terminator is left out; a fifth byte would fall outside the member.
    std::memcpy(&At<char>(value, t.code), "ABCD", 4);
    At<int16_t>(value, t.count) = 7;
    return value;
  }
};

TEST_F(NestedTypeTest, ClearedUserTypeClearsItsNestedMembers) {
  const NestedType t = MakeNestedType();
  // The variable takes its size from the type symbol, so it matches the buffer that Fill
  // allocates.
  BiSymbol* variable = TypedVariable(kTypeUserType, t.outer, t.outer->size);
  std::vector<unsigned char> value = Fill(t);
  ClearValue(variable, value.data(), variable);
  const size_t inner = static_cast<size_t>(t.innerMember->kindWords.typeMember.offset);
  EXPECT_EQ(At<BiString>(value, t.name).text, SharedEmptyText());
  EXPECT_EQ(At<VARIANT>(value, t.note, inner).vt, VT_EMPTY);
  EXPECT_EQ(At<BiString>(value, t.text, inner).text, SharedEmptyText());
  EXPECT_EQ(At<int32_t>(value, t.number, inner), 0);
  EXPECT_EQ(std::string(&At<char>(value, t.code), 4), std::string(4, '\0'));
  EXPECT_EQ(At<int16_t>(value, t.count), 0);
}

TEST_F(NestedTypeTest, CopiedUserTypeOwnsCopiesOfItsNestedParts) {
  const NestedType t = MakeNestedType();
  BiSymbol* variable = TypedVariable(kTypeUserType, t.outer, t.outer->size);
  std::vector<unsigned char> source = Fill(t);
  // A byte copy: until CopyValue runs, both buffers point at the same texts, and clearing both
  // would free each text twice.
  std::vector<unsigned char> copy = source;
  CopyValue(variable, copy.data());
  const size_t inner = static_cast<size_t>(t.innerMember->kindWords.typeMember.offset);
  EXPECT_NE(At<BiString>(copy, t.name).text, At<BiString>(source, t.name).text);
  EXPECT_EQ(TextOf(At<BiString>(copy, t.name)), "outer");
  EXPECT_NE(At<VARIANT>(copy, t.note, inner).bstrVal, At<VARIANT>(source, t.note, inner).bstrVal);
  EXPECT_EQ(BstrText(At<VARIANT>(copy, t.note, inner)), u"note");
  EXPECT_EQ(TextOf(At<BiString>(copy, t.text, inner)), "inner");
  EXPECT_EQ(std::string(&At<char>(copy, t.code), 4), "ABCD");
  // The source is cleared first, so the next check reads a text that would already be gone if the
  // copy still shared it.
  ClearValue(variable, source.data(), variable);
  EXPECT_EQ(TextOf(At<BiString>(copy, t.text, inner)), "inner");
  ClearValue(variable, copy.data(), variable);
}

// Arrays.

TEST_F(ValueTest, ClearedArrayInPlaceClearsEveryElement) {
  BiSymbol* element = Builtin(kTypeString);
  BiSymbol* array = ArrayVariable(element, 3, kFlagArrayInPlace);
  // The elements lie directly in the variable's storage with no descriptor, so the address passed
  // to ClearValue is that of the first element.
  BiString value[3] = {OwnedString("a"), OwnedString("b"), OwnedString("c")};
  ClearValue(array, value, array);
  for (const BiString& string : value) EXPECT_EQ(string.text, SharedEmptyText());
}

// A dynamic array, or a frame local's array while its frame is cleared,
// loses its data and bounds; a fixed array keeps its zeroed data.
TEST_F(ValueTest, ClearedDescriptorArrayFreesDataOnlyWhenDynamicOrEndingWithItsFrame) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t storageClass;
    bool throughFrame;
    bool freed;
  };
  // The last two cases use the same kind of array and differ only in the call: ClearValue keeps
  // the data, ClearFrameLocals frees it.
  for (const Case& c : {Case{"fixed module array", 0, kStorageModule, false, false},
                        Case{"dynamic module array", kFlagDynamicArray, kStorageModule, false, true},
                        Case{"fixed local, value cleared", 0, kStorageFrame, false, false},
                        Case{"fixed local, frame cleared", 0, kStorageFrame, true, true}}) {
    BiSymbol* element = Builtin(kTypeVariant);
    BiSymbol* array = ArrayVariable(element, 2, c.flags, c.storageClass);
    ArrayDescriptor descriptor = NewDescriptor(element, 2);
    // Points into the descriptor's data block. In the freed cases it dangles after the clear, so
    // the elements are read only in the branch where the data was kept.
    auto* elements = static_cast<VARIANT*>(descriptor.data);
    elements[0] = BstrVariant(u"zero");
    elements[1] = BstrVariant(u"one");
    if (c.throughFrame) {
      BiSymbol* procedure = MakeSymbol(kSymbolProcedure, kTypeNone, 0);
      procedure->kindWords.procedure.locals = array;
      // The descriptor stands in for the whole frame, which holds nothing but this array at its
      // start.
      ClearFrameLocals(procedure, &descriptor);
    } else {
      ClearValue(array, &descriptor, array);
    }
    if (c.freed) {
      // The whole descriptor must be zero, including fields such as the element size, not just the
      // data and bounds pointers.
      const ArrayDescriptor zero{};
      EXPECT_EQ(std::memcmp(&descriptor, &zero, sizeof zero), 0) << c.name;
    } else {
      ASSERT_NE(descriptor.data, nullptr) << c.name;
      EXPECT_EQ(elements[0].vt, VT_EMPTY) << c.name;
      EXPECT_EQ(elements[1].vt, VT_EMPTY) << c.name;
      // A fixed array still has its blocks after the clear. Data and bounds are separate
      // allocations, so each is freed on its own.
      FreeArrayData(&descriptor);
      ZuFree(descriptor.bounds);
    }
  }
}

// Frames.

TEST_F(ValueTest, FrameClearingLeavesMeByReferenceParametersAndStatics) {
  // Locals and parameters hang off the procedure as two separate sibling chains, and frame
  // clearing has to walk both.
  BiSymbol* procedure = MakeSymbol(kSymbolProcedure, kTypeNone, 0);
  ProcedureWords& words = procedure->kindWords.procedure;
  BiSymbol* me = Variable(kTypeObject, kStorageFrame);
  me->flags |= kFlagMe;
  BiSymbol* local = Variable(kTypeString, kStorageFrame);
  // Sits in the chain of locals but has module storage, so its offset does not refer to the frame
  // and must not be applied to it.
  BiSymbol* staticLocal = Variable(kTypeString, kStorageModule);
  BiSymbol* byValue = Variable(kTypeString, kStorageFrame);
  BiSymbol* byReference = Variable(kTypeString, kStorageFrame);
  byReference->flags |= kFlagByRef;
  me->sibling = local;
  local->sibling = staticLocal;
  words.locals = me;
  byValue->sibling = byReference;
  words.parameters = byValue;

  // A real struct gives each variable a properly aligned place; the symbols below take their
  // offsets from it.
  struct Frame {
    ObjectRef* me;
    BiString local;
    BiString byValue;
    // By reference the frame holds only a pointer to the caller's String. Clearing it as a String
    // would overwrite the pointer and the bytes after it.
    BiString* byReference;
  } frame{};
  ObjectRef object{};
  object.count = 1;
  BiString caller = OwnedString("caller");
  frame.me = &object;
  frame.local = OwnedString("local");
  frame.byValue = OwnedString("by value");
  frame.byReference = &caller;
  me->kindWords.variable.offset = offsetof(Frame, me);
  local->kindWords.variable.offset = offsetof(Frame, local);
  byValue->kindWords.variable.offset = offsetof(Frame, byValue);
  byReference->kindWords.variable.offset = offsetof(Frame, byReference);
  // Were the static cleared as a frame String, the pointer would change.
  staticLocal->kindWords.variable.offset = offsetof(Frame, byReference);

  ClearFrameLocals(procedure, &frame);
  // The object has a single use, so any clearing of the me slot would have shown up as a recorded
  // release.
  EXPECT_TRUE(Releases().empty());
  EXPECT_EQ(frame.me, &object);
  EXPECT_EQ(frame.local.text, SharedEmptyText());
  EXPECT_EQ(frame.byValue.text, SharedEmptyText());
  EXPECT_EQ(frame.byReference, &caller);
  EXPECT_EQ(TextOf(caller), "caller");
  // Frame clearing left the caller's text alone, so it is still the test's to free.
  FreeString(caller.text, caller.length);
}

// Copying.

// The copy owns a text of its own, never a temporary one; an empty String
// shares the one empty text.
TEST_F(ValueTest, CopiedStringOwnsItsOwnTextAndIsNoTemporary) {
  struct Case {
    const char* text;
    uint32_t flag;
  };
  for (const Case& c : {Case{"plain", 0}, Case{"temporary", BiStringTemporary}, Case{"", 0},
                        Case{"", BiStringTemporary}}) {
    BiSymbol* variable = Variable(kTypeString);
    BiString source = OwnedString(c.text, c.flag);
    // Shares the source's text pointer and flag until CopyValue gives the copy its own.
    BiString copy = source;
    CopyValue(variable, &copy);
    EXPECT_EQ(TextOf(copy), c.text);
    EXPECT_EQ(copy.length & BiStringTemporary, 0u) << c.text;
    // The mask strips the flag, so an empty temporary text counts as empty although its length
    // word is not 0.
    if (source.length & BiStringLengthMask) {
      EXPECT_NE(copy.text, source.text) << c.text;
    } else {
      EXPECT_EQ(copy.text, SharedEmptyText()) << c.text;
    }
    // Both are freed separately, which is sound only because the copy has its own text. In the
    // empty cases FreeString is handed the shared empty text.
    FreeString(source.text, source.length);
    FreeString(copy.text, copy.length);
  }
}

TEST_F(ValueTest, CopiedFixedLengthStringIsTheBytesAlone) {
  BiSymbol* variable = TypedVariable(kTypeString, FixedStringType(4), 4);
  // Exactly four bytes with no terminator and no pointer: there is nothing to duplicate, and
  // handling it as a String descriptor would read past the array.
  char value[4] = {'W', 'X', 'Y', 'Z'};
  CopyValue(variable, value);
  EXPECT_EQ(std::string(value, 4), "WXYZ");
}

TEST_F(ValueTest, CopiedVariantOwnsItsTextAndObjectsGainAUse) {
  BiSymbol* variable = Variable(kTypeVariant);
  VARIANT source = BstrVariant(u"deep");
  VARIANT copy = source;
  CopyValue(variable, &copy);
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(BstrText(copy), u"deep");
  // Each variant frees its own BSTR; had the copy kept the source's pointer, the second call would
  // free it again.
  VariantClear(&source);
  VariantClear(&copy);

  ObjectRef object{};
  // Starts with one use and a flag bit set. Copying must add 1 to the count and leave bit 27
  // alone, so the low part goes from 1 to 2.
  object.count = (1u << 27) | 1;
  VARIANT held = ObjectVariant(&object);
  CopyValue(variable, &held);
  EXPECT_EQ(held.byref, &object);
  EXPECT_EQ(object.count, (1u << 27) | 2);

  // A plain number owns nothing, so the shallow copy is already complete and must come through
  // unchanged.
  VARIANT number{};
  number.vt = VT_I4;
  number.lVal = 9;
  CopyValue(variable, &number);
  EXPECT_EQ(number.lVal, 9);
}

TEST_F(ValueTest, CopiedObjectSlotGainsAUse) {
  BiSymbol* variable = Variable(kTypeObject);
  ObjectRef object{};
  object.count = 1;
  ObjectRef* slot = &object;
  CopyValue(variable, &slot);
  EXPECT_EQ(slot, &object);
  EXPECT_EQ(object.count, 2u);
  // With no object there is no count to raise, so the null slot must be accepted and stay null.
  ObjectRef* empty = nullptr;
  CopyValue(variable, &empty);
  EXPECT_EQ(empty, nullptr);
}

TEST_F(ValueTest, CopiedArrayInPlaceCopiesEveryElement) {
  BiSymbol* element = Builtin(kTypeString);
  BiSymbol* array = ArrayVariable(element, 2, kFlagArrayInPlace);
  BiString source[2] = {OwnedString("first"), OwnedString("second")};
  BiString copy[2] = {source[0], source[1]};
  CopyValue(array, copy);
  // Checks the second element, which a copy that handled only the first would leave sharing its
  // text.
  EXPECT_NE(copy[1].text, source[1].text);
  EXPECT_EQ(TextOf(copy[1]), "second");
  ClearValue(array, source, array);
  ClearValue(array, copy, array);
}

// Source and copy each own their data and bounds blocks; clearing both
// frees every block once.
TEST_F(ValueTest, CopiedDescriptorArrayOwnsItsBlocksAndElements) {
  BiSymbol* element = Builtin(kTypeString);
  BiSymbol* array = ArrayVariable(element, 2, kFlagDynamicArray);
  ArrayDescriptor source = NewDescriptor(element, 2);
  auto* strings = static_cast<BiString*>(source.data);
  strings[0] = OwnedString("alpha");
  strings[1] = OwnedString("beta");
  // Copies the descriptor only: data and bounds still point at the source's blocks until CopyValue
  // replaces them.
  ArrayDescriptor copy = source;
  CopyValue(array, &copy);
  ASSERT_NE(copy.data, nullptr);
  ASSERT_NE(copy.bounds, nullptr);
  EXPECT_NE(copy.data, source.data);
  EXPECT_NE(copy.bounds, source.bounds);
  // The bounds must be duplicated with their content: lower bound 1 and count 2, so the valid
  // indexes are 1 and 2.
  EXPECT_EQ(copy.bounds->lower, 1);
  EXPECT_EQ(copy.bounds->count, 2);
  EXPECT_EQ(copy.dataSize, source.dataSize);
  auto* copied = static_cast<BiString*>(copy.data);
  EXPECT_NE(copied[0].text, strings[0].text);
  EXPECT_EQ(TextOf(copied[1]), "beta");
  // Frees the source's blocks and texts before the copy is read again, so "alpha" below can only
  // come from the copy's own memory.
  ClearValue(array, &source, array);
  EXPECT_EQ(TextOf(copied[0]), "alpha");
  ClearValue(array, &copy, array);
}

TEST_F(ValueTest, CopiedDescriptorArrayWithoutDataStaysEmpty) {
  BiSymbol* element = Builtin(kTypeVariant);
  BiSymbol* array = ArrayVariable(element, 0, kFlagDynamicArray);
  // An array without storage: the element size is known, but data and bounds are null. Copying
  // must not allocate blocks or read through the null pointers.
  ArrayDescriptor empty{};
  empty.elementSize = static_cast<uint16_t>(element->size);
  CopyValue(array, &empty);
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.bounds, nullptr);
}

}  // namespace
