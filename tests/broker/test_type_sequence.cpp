/*
 * Tests the types that hold sequences: strings, arrays of fixed shape and safe arrays, and the
 * conversions among them. A conversion is called on the target type with the source type and the
 * addresses of both values; for strings and safe arrays these are addresses of the handle, not of
 * the text or descriptor. The fourth argument is 0 when the target holds nothing yet and 1 when it
 * holds a value that must be replaced. The result is 0 on success and otherwise an error kind,
 * such as 5 for a length or size that does not fit and 19 for text that cannot be converted. The
 * count of live BSTRs before and after a step shows whether strings were leaked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "broker/zynarray.h"
#include "broker/zynfundamental.h"
#include "broker/zynpointer.h"
#include "broker/zynsafearray.h"
#include "broker/zynstring.h"
#include "foundation/zuclass.h"
#include "platform/oleauto.h"
#include "tests/broker/type_fixture.h"

namespace {

using SequenceTest = TypeTest;

// A safe array of 32-bit integers with one dimension.
SAFEARRAY* MakeLongs(int32_t lower, std::initializer_list<int32_t> values) {
  SAFEARRAY* array = nullptr;
  // The descriptor comes first, because the data allocation works out its size from the element
  // size and bounds filled in below. The checks are EXPECTs since an ASSERT needs a function that
  // returns void.
  EXPECT_EQ(SafeArrayAllocDescriptor(1, &array), S_OK);
  array->cbElements = 4;
  array->rgsabound[0] = SAFEARRAYBOUND{static_cast<uint32_t>(values.size()), lower};
  EXPECT_EQ(SafeArrayAllocData(array), S_OK);
  std::memcpy(array->pvData, values.begin(), values.size() * 4);
  // The caller owns the array and frees it through FreeValue or SafeArrayDestroy.
  return array;
}

ZynType* Long() { return ZynBuiltInType(ZynSubSignedLong); }
// The generic pointer, given as the handle type to safe arrays and to strings with a maximum
// length.
ZynType* Handle() { return ZynBuiltInType(ZynIndexGenericPointer); }

TEST_F(SequenceTest, StringBuiltInsArePointerSizedHandles) {
  // The element is itself a built-in index: String refers to 12 (char), WideString and bstring to
  // 13 (wchar_t), and GenericPointer to 0 (Void).
  struct Entry {
    int32_t index;
    const char* name;
    const char* className;
    uint8_t code;
    uint16_t flags;
    int32_t element;
  } entries[] = {
      {20, "String", "ZynCString", 0x41, 0x0A00, 12},
      {21, "WideString", "ZynWideString", 0x41, 0x0C00, 13},
      {22, "GenericPointer", "ZynPointer", 0x7F, 0, 0},
      {30, "bstring", "ZynBString", 0x41, 0x0400, 13},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    ZynType* type = Builtin(e.index);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->Name()->Text(), e.name);
    EXPECT_STREQ(type->GetClassDescriptor()->Name(), e.className);
    EXPECT_EQ(type->Code(), e.code);
    EXPECT_EQ(type->TypeFlags(), e.flags);
    EXPECT_EQ(type->Size(), static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(type->Alignment(), static_cast<int32_t>(alignof(void*)));
    EXPECT_EQ(type->CodeWord(), ZynCodePointer);
    EXPECT_EQ(type->RegistryIndex(), e.index);
    // Compares addresses: the element must be the built-in object itself, not an equal copy.
    EXPECT_EQ(type->Referenced(), Builtin(e.element));
  }
  // Another pointer to Void is the generic pointer.
  Held<ZynPointer> pointer(new ZynPointer(ZuIntern("GenericPointer"), Builtin(ZynSubVoid)));
  EXPECT_EQ(pointer->RegistryIndex(), 22);
}

TEST_F(SequenceTest, ArrayLayoutAndIndexOrder) {
  // The first index runs from 1 to 3 and the second from 0 to 1, which gives 3 * 2 elements of 2
  // bytes, 12 in all.
  const int32_t lowers[] = {1, 0};
  const int32_t extents[] = {3, 2};
  Held<ZynArray> grid(new ZynArray(ZuIntern("Grid"), Builtin(ZynSubSignedShort), 2, lowers, extents));
  EXPECT_EQ(grid->Size(), 12);
  EXPECT_EQ(grid->Alignment(), 2);
  EXPECT_EQ(grid->CodeWord(), ZynCodeAddress);
  EXPECT_EQ(grid->TypeFlags(), ZynTypeFixedBounds | ZynTypeMultiDim | ZynTypeFlat);
  // Never filled; only addresses inside it are worked out.
  char storage[12];
  const int32_t first[] = {1, 0}, across[] = {2, 0}, down[] = {1, 1}, last[] = {3, 1};
  EXPECT_EQ(grid->ElementAddress(storage, first), storage);
  EXPECT_EQ(grid->ElementAddress(storage, across), storage + 2);  // first index fastest
  // The lower bounds are subtracted first: {1, 1} is element 0 + 3 * 1 = 3, at byte 6, and {3, 1}
  // is element 2 + 3 = 5, at byte 10.
  EXPECT_EQ(grid->ElementAddress(storage, down), storage + 6);
  EXPECT_EQ(grid->ElementAddress(storage, last), storage + 10);
  // One step below and one step past the bounds of each dimension; each must give null, not an
  // address outside the storage.
  const int32_t outside[][2] = {{0, 0}, {4, 0}, {1, 2}, {1, -1}};
  for (const auto& index : outside) EXPECT_EQ(grid->ElementAddress(storage, index), nullptr);

  Held<ZynArray> texts(new ZynArray(ZuIntern("Texts"), Builtin(ZynIndexBString), 0, 4));
  // An array is flat only if its elements are, and a BSTR is a handle.
  EXPECT_FALSE(texts->IsFlat());
  EXPECT_EQ(texts->Size(), 4 * static_cast<int32_t>(sizeof(void*)));
  // Changing the element type lays the array out again: 4 elements of 4 bytes make 16, and the
  // flat flag follows the new element.
  texts->SetElementType(Long());
  EXPECT_TRUE(texts->IsFlat());
  EXPECT_EQ(texts->Size(), 16);

  Held<ZynArray> same(new ZynArray(ZuIntern("Grid"), Builtin(ZynSubSignedShort), 2, lowers, extents));
  // Name, element and extents stay the same; one lower bound differs, and that alone makes the
  // arrays unequal.
  const int32_t otherLowers[] = {0, 0};
  Held<ZynArray> shifted(new ZynArray(ZuIntern("Grid"), Builtin(ZynSubSignedShort), 2, otherLowers, extents));
  EXPECT_EQ(grid->Equals(same.get()), 1);
  EXPECT_EQ(grid->Equals(shifted.get()), 0);
}

TEST_F(SequenceTest, SequenceConvertibility) {
  Held<ZynArray> three(new ZynArray(ZuIntern("A"), Long(), 0, 3));
  Held<ZynArray> threeShorts(new ZynArray(ZuIntern("B"), Builtin(ZynSubSignedShort), 1, 3));
  Held<ZynArray> four(new ZynArray(ZuIntern("C"), Long(), 0, 4));
  const int32_t lowers[] = {0, 0}, extents[] = {3, 2};
  Held<ZynArray> grid(new ZynArray(ZuIntern("D"), Long(), 2, lowers, extents));
  Held<ZynOleSafeArray> safe(new ZynOleSafeArray(ZuIntern(""), Long(), Handle()));
  Held<ZynOleSafeArray> safeTexts(new ZynOleSafeArray(ZuIntern(""), Builtin(ZynIndexBString), Handle()));
  // Shorts always fit in longs, and the differing lower bounds (0 and 1) play no part.
  EXPECT_EQ(three->CanConvertFrom(threeShorts.get(), 0), 1);
  // The other way round a value may be too large, so the answer is -1.
  EXPECT_EQ(threeShorts->CanConvertFrom(three.get(), 0), -1);
  // Fixed extents must agree, 3 against 4 here, and so must the number of dimensions on the next
  // line.
  EXPECT_EQ(three->CanConvertFrom(four.get(), 0), 0);
  EXPECT_EQ(three->CanConvertFrom(grid.get(), 0), 0);
  // The length of a safe array is known only from the value, so the type alone cannot promise
  // success.
  EXPECT_EQ(three->CanConvertFrom(safe.get(), 0), -1);
  EXPECT_EQ(safe->CanConvertFrom(grid.get(), 0), -1);
  // The shape might fit, but the elements do not convert.
  EXPECT_EQ(three->CanConvertFrom(safeTexts.get(), 0), 0);
  EXPECT_EQ(three->CanConvertFrom(Long(), 0), 0);
}

TEST_F(SequenceTest, ArrayFromSafeArrayMatchesExtentsNotBounds) {
  Held<ZynArray> three(new ZynArray(ZuIntern("Three"), Long(), 0, 3));
  Held<ZynOleSafeArray> safe(new ZynOleSafeArray(ZuIntern(""), Long(), Handle()));
  int32_t target[3] = {-1, -1, -1};
  // One element too many for the target, which gives kind 5.
  SAFEARRAY* four = MakeLongs(0, {1, 2, 3, 4});
  EXPECT_EQ(three->ConvertFrom(safe.get(), &four, target, 0, 0, 0), 5);
  // Bounds 1 to 3 against 0 to 2: the extent is 3 on both sides, so elements are paired by
  // position and 10 lands in target[0].
  SAFEARRAY* shifted = MakeLongs(1, {10, 20, 30});
  EXPECT_EQ(three->ConvertFrom(safe.get(), &shifted, target, 0, 0, 0), 0);
  EXPECT_EQ(target[0], 10);
  EXPECT_EQ(target[2], 30);
  // A lock taken for the conversion must be given back, or the array could not be freed
  // afterwards.
  EXPECT_EQ(shifted->cLocks, 0u);
  safe->FreeValue(&four, 0);
  safe->FreeValue(&shifted, 0);
  // Freeing also clears the handle, so the slot no longer points at the released array.
  EXPECT_EQ(four, nullptr);
}

TEST_F(SequenceTest, SafeArrayFromTwoDimensionalArrayKeepsShapeAndOrder) {
  // The first index runs from 1 to 2 and the second from -1 to 1, so the texts are stored as a at
  // {1, -1}, b at {2, -1} and c at {1, 0}.
  const int32_t lowers[] = {1, -1}, extents[] = {2, 3};
  Held<ZynArray> grid(new ZynArray(ZuIntern("Grid"), Builtin(ZynIndexString), 2, lowers, extents));
  Held<ZynOleSafeArray> safe(new ZynOleSafeArray(ZuIntern(""), Builtin(ZynIndexBString), Handle()));
  const char* texts[6] = {"a", "b", "c", "d", "e", "f"};
  SAFEARRAY* array = nullptr;
  const int64_t before = SysLiveStringCount();
  ASSERT_EQ(safe->ConvertFrom(grid.get(), texts, &array, 0, 0, 0), 0);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->cDims, 2);
  // Bounds entry 0 describes the first dimension, in the same order as the lowers and extents
  // above.
  EXPECT_EQ(array->rgsabound[0].cElements, 2u);
  EXPECT_EQ(array->rgsabound[0].lLbound, 1);
  EXPECT_EQ(array->rgsabound[1].cElements, 3u);
  EXPECT_EQ(array->rgsabound[1].lLbound, -1);
  // This flag marks the elements as BSTRs, so that destroying the array frees them too.
  EXPECT_EQ(array->fFeatures & FADF_BSTR, FADF_BSTR);
  EXPECT_EQ(array->cbElements, sizeof(void*));
  const int32_t second[] = {2, -1}, below[] = {1, 0};
  EXPECT_EQ(std::u16string(*static_cast<BSTR*>(safe->ElementAddress(&array, second))), u"b");
  EXPECT_EQ(std::u16string(*static_cast<BSTR*>(safe->ElementAddress(&array, below))), u"c");
  // One new BSTR for each of the six elements, and none left over from the conversion.
  EXPECT_EQ(SysLiveStringCount(), before + 6);
  safe->FreeValue(&array, 0);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(SysLiveStringCount(), before);
}

TEST_F(SequenceTest, AStaticSafeArrayIsReusedOnlyWithItsElementSize) {
  Held<ZynArray> three(new ZynArray(ZuIntern("Three"), Long(), 0, 3));
  Held<ZynOleSafeArray> shorts(new ZynOleSafeArray(ZuIntern(""), Builtin(ZynSubSignedShort), Handle()));
  Held<ZynOleSafeArray> longs(new ZynOleSafeArray(ZuIntern(""), Long(), Handle()));
  SAFEARRAY* fixed = MakeLongs(0, {0, 0, 0});
  // Marks the array as one whose storage is fixed, so a conversion may fill it but not replace it.
  fixed->fFeatures |= FADF_STATIC;
  int32_t source[3] = {7, 8, 9};
  SAFEARRAY* slot = fixed;
  // Shorts need 2 bytes per element and the array has 4; the conversion has to fail, not change
  // the element size.
  EXPECT_EQ(shorts->ConvertFrom(three.get(), source, &slot, 1, 0, 0), 5);
  EXPECT_EQ(fixed->cbElements, 4u);  // kept
  // Set again so that the second call starts from the array whatever the first left in the slot.
  slot = fixed;
  EXPECT_EQ(longs->ConvertFrom(three.get(), source, &slot, 1, 0, 0), 0);
  EXPECT_EQ(slot, fixed);
  EXPECT_EQ(static_cast<int32_t*>(fixed->pvData)[2], 9);
  // The flag is taken off first, because the data of a static array is not released by destroying
  // it.
  fixed->fFeatures &= static_cast<uint16_t>(~FADF_STATIC);
  SafeArrayDestroy(fixed);
}

TEST_F(SequenceTest, ResizingASafeArrayOfStrings) {
  Held<ZynOleSafeArray> safe(new ZynOleSafeArray(ZuIntern(""), Builtin(ZynIndexBString), Handle()));
  Held<ZynArray> three(new ZynArray(ZuIntern("Three"), Builtin(ZynIndexString), 0, 3));
  const char* texts[3] = {"x", "y", "z"};
  SAFEARRAY* array = nullptr;
  const int64_t before = SysLiveStringCount();
  ASSERT_EQ(safe->ConvertFrom(three.get(), texts, &array, 0, 0, 0), 0);
  EXPECT_EQ(safe->SetLength(&array, 3), 1);
  // Shrinking from 3 to 1 keeps x and must free y and z.
  EXPECT_EQ(safe->SetLength(&array, 1), 1);
  EXPECT_EQ(SysLiveStringCount(), before + 1);  // the dropped two were freed
  EXPECT_EQ(safe->SetLength(&array, 4), 1);
  const int32_t first[] = {0}, fourth[] = {3};
  // Slots added by growing start as null, which is a valid empty BSTR and can be freed like any
  // other.
  EXPECT_EQ(*static_cast<BSTR*>(safe->ElementAddress(&array, fourth)), nullptr);
  EXPECT_EQ(safe->Lock(&array), 1);
  EXPECT_EQ(safe->SetLength(&array, 0), 0);  // locked: no redimension, nothing freed
  EXPECT_EQ(std::u16string(*static_cast<BSTR*>(safe->ElementAddress(&array, first))), u"x");
  // Needed before FreeValue, since a safe array cannot be destroyed while it is locked.
  safe->Unlock(&array);
  safe->FreeValue(&array, 0);
  EXPECT_EQ(SysLiveStringCount(), before);
  // A null handle is no error here: each call answers 0 and leaves it alone.
  SAFEARRAY* none = nullptr;
  EXPECT_EQ(safe->SetLength(&none, 2), 0);
  EXPECT_EQ(safe->Lock(&none), 0);
  EXPECT_EQ(safe->DimensionCount(&none), 0);
}

TEST_F(SequenceTest, AFailingElementFreesWhatWasConverted) {
  Held<ZynArray> bstrings(new ZynArray(ZuIntern("B"), Builtin(ZynIndexBString), 0, 3));
  Held<ZynArray> strings(new ZynArray(ZuIntern("S"), Builtin(ZynIndexString), 0, 3));
  const char* texts[3] = {"ok", "fine", "\xFF"};  // not UTF-8
  BSTR target[3] = {};
  const int64_t before = SysLiveStringCount();
  // The third text fails after two have been converted, so both of those strings must be freed
  // again before the call returns.
  EXPECT_EQ(bstrings->ConvertFrom(strings.get(), texts, target, 0, 0, 0), 19);
  EXPECT_EQ(SysLiveStringCount(), before);
  texts[2] = "now";
  // Passes 0 again, because the failed call left no strings in the target to free.
  ASSERT_EQ(bstrings->ConvertFrom(strings.get(), texts, target, 0, 0, 0), 0);
  EXPECT_EQ(std::u16string(target[2]), u"now");
  // Assigning frees the old strings first.
  ASSERT_EQ(bstrings->ConvertFrom(strings.get(), texts, target, 1, 0, 0), 0);
  // Three and not six: the strings of the previous conversion are gone.
  EXPECT_EQ(SysLiveStringCount(), before + 3);
  bstrings->FreeValue(target, 0);
  EXPECT_EQ(SysLiveStringCount(), before);
  EXPECT_EQ(target[0], nullptr);
}

TEST_F(SequenceTest, StringConversions) {
  ZynType* cstring = Builtin(ZynIndexString);
  ZynType* wide = Builtin(ZynIndexWideString);
  ZynType* bstring = Builtin(ZynIndexBString);
  // Empty and null text are kept apart: the first becomes a BSTR of length 0, the second a null
  // BSTR.
  const char* empty = "";
  const char* none = nullptr;
  // Not a usable pointer. With 0 as the fourth argument the old content must be overwritten
  // without being freed, which would crash here.
  BSTR b = reinterpret_cast<BSTR>(1);
  ASSERT_EQ(bstring->ConvertFrom(cstring, &empty, &b, 0, 0, 0), 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 0u);
  bstring->FreeValue(&b, 0);
  b = reinterpret_cast<BSTR>(1);
  ASSERT_EQ(bstring->ConvertFrom(cstring, &none, &b, 0, 0, 0), 0);
  EXPECT_EQ(b, nullptr);

  // The BSTR of multibyte text has exactly the converted length.
  const char* accented = "caf\xC3\xA9";
  ASSERT_EQ(bstring->ConvertFrom(cstring, &accented, &b, 0, 0, 0), 0);
  // Five bytes of UTF-8 become four UTF-16 units, since the accented letter takes two bytes.
  EXPECT_EQ(SysStringLen(b), 4u);
  EXPECT_EQ(std::u16string(b), u"caf\u00E9");

  char16_t* w = nullptr;
  ASSERT_EQ(wide->ConvertFrom(bstring, &b, &w, 0, 0, 0), 0);
  EXPECT_EQ(std::u16string(w), u"caf\u00E9");
  char* c = nullptr;
  ASSERT_EQ(cstring->ConvertFrom(wide, &w, &c, 0, 0, 0), 0);
  EXPECT_STREQ(c, "caf\xC3\xA9");
  int32_t units = 0;
  // The return value counts characters (4) and the second argument receives the storage units,
  // here bytes (5).
  EXPECT_EQ(static_cast<ZynString*>(cstring)->CharacterCount(&c, &units), 4);
  EXPECT_EQ(units, 5);

  // A lone surrogate has no UTF-8 form.
  char16_t lone[] = {u'a', 0xD800, 0};
  char16_t* loneText = lone;
  // Passes 1 because c still holds the text converted above; that text is given up even though the
  // new conversion fails, and c ends as null.
  ASSERT_EQ(cstring->ConvertFrom(wide, &loneText, &c, 1, 0, 0), 19);
  EXPECT_EQ(c, nullptr);
  ASSERT_TRUE(CodePageSelect("C"));  // Latin-1 has no euro sign
  char16_t euro[] = {0x20AC, 0};
  char16_t* euroText = euro;
  EXPECT_EQ(cstring->ConvertFrom(wide, &euroText, &c, 0, 0, 0), 19);
  EXPECT_EQ(c, nullptr);
  // The selected code page stays in force after the conversion, so UTF-8 must be put back for what
  // follows.
  ASSERT_TRUE(CodePageSelect("C.UTF-8"));

  bstring->FreeValue(&b, 0);
  wide->FreeValue(&w, 0);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(w, nullptr);
  // A number is no text source: kind 1, as for other pairs without a conversion.
  EXPECT_EQ(wide->ConvertFrom(Long(), &units, &w, 0, 0, 0), 1);

  // From or to multibyte text the answer is -1, as the text may have no counterpart; between the
  // two UTF-16 forms it is 1.
  EXPECT_EQ(bstring->CanConvertFrom(cstring, 0), -1);
  EXPECT_EQ(wide->CanConvertFrom(bstring, 0), 1);
  EXPECT_EQ(cstring->CanConvertFrom(cstring, 0), 1);
  EXPECT_EQ(cstring->CanConvertFrom(wide, 0), -1);
  EXPECT_EQ(cstring->CanConvertFrom(Long(), 0), 0);
}

TEST_F(SequenceTest, MaximumLengths) {
  Held<ZynWideString> three(new ZynWideString(ZuIntern("Short"), Builtin(ZynIndexWideChar), Handle(), 3));
  Held<ZynCString> bytes(new ZynCString(ZuIntern("Bytes"), Builtin(ZynIndexChar), Handle(), 4));
  EXPECT_EQ(three->Equals(Builtin(ZynIndexWideString)), 0);
  const char* fits = "abc";
  const char* tooLong = "abcd";
  char16_t* w = nullptr;
  // Four units against a maximum of three. The next conversion shows that exactly three fit, so
  // the terminator is not counted.
  EXPECT_EQ(three->ConvertFrom(Builtin(ZynIndexString), &tooLong, &w, 0, 0, 0), 5);
  EXPECT_EQ(w, nullptr);
  ASSERT_EQ(three->ConvertFrom(Builtin(ZynIndexString), &fits, &w, 0, 0, 0), 0);
  EXPECT_EQ(std::u16string(w), u"abc");
  char16_t accents[] = {0xE9, 0xE8, 0xEA, 0};  // three characters, six bytes
  char16_t* accentText = accents;
  char* c = nullptr;
  // The maximum of a multibyte string counts bytes: six are needed and four allowed, although
  // there are only three characters.
  EXPECT_EQ(bytes->ConvertFrom(Builtin(ZynIndexWideString), &accentText, &c, 0, 0, 0), 5);
  const char* empty = "";
  ASSERT_EQ(bytes->ConvertFrom(Builtin(ZynIndexString), &empty, &c, 0, 0, 0), 0);
  // Empty text still gets a buffer of its own, holding just the terminator.
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c, "");
  bytes->FreeValue(&c, 0);
  three->FreeValue(&w, 0);
}

}  // namespace
