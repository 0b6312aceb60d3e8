/*
 * Exercises the BSTR, VARIANT and SAFEARRAY calls of the platform layer, mostly through who owns
 * what memory. The fixture compares the count of live strings before and after each test, so a
 * string freed too seldom fails even where the body has no check for it. The Variant tests build
 * on the string calls, and the array tests on both, since clearing a Variant reaches the strings
 * inside an array it holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/oleauto.h"

namespace {

// Takes the length from SysStringLen rather than from a terminator, so embedded NULs stay in the
// result.
std::u16string TextOf(BSTR text) { return std::u16string(text, SysStringLen(text)); }

// Reads the four bytes just before the first character, which hold the length in bytes, not in
// 16-bit units. The pointer must not be null.
uint32_t BytePrefix(BSTR text) {
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(text) - 4);
}

// Checks that a test frees every BSTR it makes.
class OleAutoTest : public testing::Test {
protected:
  void TearDown() override { EXPECT_EQ(SysLiveStringCount(), liveAtStart_); }

private:
  // Read when the fixture object is constructed, before the test body. googletest makes a new
  // object for each test, so each has its own baseline.
  int64_t liveAtStart_ = SysLiveStringCount();
};

TEST_F(OleAutoTest, BstrHasByteLengthPrefixAndTrailingNul) {
  BSTR text = SysAllocString(u"h\u00e9llo");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 5u);
  // Five UTF-16 units of two bytes make 10; the trailing NUL is not counted.
  EXPECT_EQ(BytePrefix(text), 10u);
  EXPECT_EQ(text[5], u'\0');
  EXPECT_EQ(TextOf(text), u"h\u00e9llo");
  SysFreeString(text);
}

TEST_F(OleAutoTest, BstrOfGivenLengthKeepsEmbeddedNulsOrIsZeroed) {
  // The explicit length 3 carries the text past its NUL; a length found by scanning would stop
  // after the "a".
  BSTR copied = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(TextOf(copied), std::u16string(u"a\0b", 3));
  // Without a source the two units must read as zero, though the length is still 2.
  BSTR zeroed = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(TextOf(zeroed), std::u16string(2, u'\0'));
  SysFreeString(copied);
  SysFreeString(zeroed);
}

TEST_F(OleAutoTest, BstrEdgeCases) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  // 0x40000000 units would need 0x80000000 bytes.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x40000000), nullptr);
  // An empty string is a real allocation, unlike the null that a null source gives, so it has to
  // be freed.
  BSTR empty = SysAllocStringLen(u"", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
}

TEST_F(OleAutoTest, VariantLayout) {
  VARIANT v;
  // Filled with junk first, so that the values checked below can only come from VariantInit. The
  // zero is read through cyVal because that member is wider than lVal.
  v.vt = 0x1234;
  v.lVal = 7;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(v.cyVal, 0);
}

TEST_F(OleAutoTest, CopyDuplicatesTheBstrAndClearFreesIt) {
  VARIANT source, copy;
  VariantInit(&source);
  VariantInit(&copy);
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocString(u"text");
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  // Each Variant frees its own string when cleared, so two Variants sharing one pointer would free
  // it twice.
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(TextOf(copy.bstrVal), u"text");
  EXPECT_EQ(VariantCopy(&source, &source), S_OK);  // onto itself: unchanged
  EXPECT_EQ(VariantClear(&source), S_OK);
  EXPECT_EQ(source.vt, VT_EMPTY);
  // Copying over a BSTR frees the old one.
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 42;
  // The copy still owns its "text" here, since clearing the source freed only the source's string.
  // No later line frees it, so the count in TearDown shows whether this call did.
  ASSERT_EQ(VariantCopy(&copy, &number), S_OK);
  EXPECT_EQ(copy.vt, VT_I4);
  EXPECT_EQ(copy.lVal, 42);
}

TEST_F(OleAutoTest, ByReferenceAndHandleValuesAreNotOwned) {
  BSTR owned = SysAllocString(u"kept");
  int handle = 0;
  for (VARTYPE vt : {VARTYPE(VT_BYREF | VT_BSTR), VARTYPE(VT_BYREF), VARTYPE(VT_DISPATCH),
                     VARTYPE(VT_UNKNOWN)}) {
    VARIANT v, copy;
    VariantInit(&copy);
    v.vt = vt;
    // A by-reference value points to the BSTR variable, the two object types to a plain int.
    // Nothing may be called through that int as if it were an object, nor may the string be freed,
    // so copying and clearing must leave the pointer alone.
    v.byref = vt & VT_BYREF ? static_cast<void*>(&owned) : &handle;
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK) << vt;
    EXPECT_EQ(copy.byref, v.byref);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(VariantClear(&copy), S_OK);
  }
  EXPECT_EQ(TextOf(owned), u"kept");
  SysFreeString(owned);
}

TEST_F(OleAutoTest, UnknownTypesAreRefused) {
  for (VARTYPE vt : {VARTYPE(14), VARTYPE(15), VARTYPE(36), VARTYPE(0x1000 | VT_I2)}) {
    VARIANT v, copy;
    VariantInit(&v);
    VariantInit(&copy);
    v.vt = vt;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
    // A refused clear leaves the type as it was, so the copy below still meets the bad type in its
    // source.
    EXPECT_EQ(v.vt, vt);
    EXPECT_EQ(VariantCopy(&copy, &v), DISP_E_BADVARTYPE) << vt;
  }
}

// A one-dimensional array of count elements of the given size and features.
SAFEARRAY* NewVector(uint32_t count, uint32_t elementSize, uint16_t features, int32_t lower = 0) {
  SAFEARRAY* array = nullptr;
  // EXPECT is used here because the ASSERT macros return without a value and so cannot stand in a
  // function that returns one.
  EXPECT_EQ(SafeArrayAllocDescriptor(1, &array), S_OK);
  // Element size and bounds must be set before SafeArrayAllocData, which works out the size of the
  // data from them: 3 elements of 8 bytes need 24.
  array->cbElements = elementSize;
  array->fFeatures = features;
  array->rgsabound[0] = {count, lower};
  EXPECT_EQ(SafeArrayAllocData(array), S_OK);
  return array;
}

TEST_F(OleAutoTest, SafeArrayDescriptorBounds) {
  SAFEARRAY* array = nullptr;
  EXPECT_EQ(SafeArrayAllocDescriptor(0, &array), E_INVALIDARG);
  // One more than the 16-bit cDims can hold.
  EXPECT_EQ(SafeArrayAllocDescriptor(0x10000, &array), E_INVALIDARG);
  ASSERT_EQ(SafeArrayAllocDescriptor(3, &array), S_OK);
  EXPECT_EQ(array->cDims, 3);
  EXPECT_EQ(array->pvData, nullptr);
  // 3 dimensions of 0x10000 elements of 8 bytes would pass 2 GB.
  array->cbElements = 8;
  // The product is 2^48 elements, or 2^51 bytes. In 32-bit arithmetic it would wrap to 0 and look
  // like a small request.
  for (int i = 0; i < 3; ++i) array->rgsabound[i] = {0x10000, 0};
  EXPECT_EQ(SafeArrayAllocData(array), E_OUTOFMEMORY);
  // No data was allocated, so the descriptor is all there is to free.
  EXPECT_EQ(SafeArrayDestroyDescriptor(array), S_OK);
}

TEST_F(OleAutoTest, DestroyReleasesBstrAndVariantElements) {
  SAFEARRAY* texts = NewVector(3, sizeof(BSTR), FADF_BSTR);
  static_cast<BSTR*>(texts->pvData)[0] = SysAllocString(u"a");
  // Element 1 is left null, so destroying the array also has to cope with a gap between two
  // strings.
  static_cast<BSTR*>(texts->pvData)[2] = SysAllocString(u"c");
  SAFEARRAY* variants = NewVector(2, sizeof(VARIANT), FADF_VARIANT);
  VARIANT* element = static_cast<VARIANT*>(variants->pvData);
  element[1].vt = VT_BSTR;
  element[1].bstrVal = SysAllocString(u"v");
  EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
  // A Variant holding an array frees it when cleared.
  VARIANT holder;
  VariantInit(&holder);
  holder.vt = VT_ARRAY | VT_VARIANT;
  holder.parray = variants;
  // The holder owns the array from the assignment on, so this one call frees the array and the
  // string in its second element. Destroying the array separately would free it twice.
  EXPECT_EQ(VariantClear(&holder), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST_F(OleAutoTest, LockedArrayIsNotDestroyed) {
  SAFEARRAY* array = NewVector(1, 4, 0);
  // The lock count is still zero, and unlocking may not take it below that.
  EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  // The refusal leaves the array whole, so it can still be unlocked and then destroyed below.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  SAFEARRAYBOUND bound = {2, 0};
  EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(OleAutoTest, RedimKeepsElementsAndZeroesNewOnes) {
  // The lower bound of 1 changes only how elements are numbered; pvData is still indexed from 0.
  SAFEARRAY* array = NewVector(2, sizeof(int32_t), 0, 1);
  int32_t* data = static_cast<int32_t*>(array->pvData);
  data[0] = 10;
  data[1] = 20;
  SAFEARRAYBOUND grown = {4, 1};
  ASSERT_EQ(SafeArrayRedim(array, &grown), S_OK);
  // Redim may move the data, so a pointer taken before the call must be fetched again.
  data = static_cast<int32_t*>(array->pvData);
  EXPECT_EQ(array->rgsabound[0].cElements, 4u);
  EXPECT_EQ(data[0], 10);
  EXPECT_EQ(data[1], 20);
  EXPECT_EQ(data[2], 0);
  EXPECT_EQ(data[3], 0);
  SAFEARRAYBOUND shrunk = {1, 1};
  ASSERT_EQ(SafeArrayRedim(array, &shrunk), S_OK);
  EXPECT_EQ(static_cast<int32_t*>(array->pvData)[0], 10);
  array->fFeatures = FADF_FIXEDSIZE;
  EXPECT_EQ(SafeArrayRedim(array, &grown), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST_F(OleAutoTest, VariantCopyOfAnArrayCopiesItsElements) {
  SAFEARRAY* texts = NewVector(2, sizeof(BSTR), FADF_BSTR, 5);
  // With a lower bound of 5 this is element 6. Element 5 stays null and must be copied as null.
  static_cast<BSTR*>(texts->pvData)[1] = SysAllocString(u"second");
  VARIANT source, copy;
  VariantInit(&copy);
  source.vt = VT_ARRAY | VT_BSTR;
  source.parray = texts;
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  ASSERT_NE(copy.parray, texts);
  EXPECT_EQ(copy.parray->rgsabound[0].lLbound, 5);
  BSTR* copied = static_cast<BSTR*>(copy.parray->pvData);
  EXPECT_EQ(copied[0], nullptr);
  EXPECT_NE(copied[1], static_cast<BSTR*>(texts->pvData)[1]);
  EXPECT_EQ(TextOf(copied[1]), u"second");
  // Both arrays are cleared, each freeing its own "second"; a shared string would be freed twice.
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&source), S_OK);
}

TEST_F(OleAutoTest, ArrayWithCallerOwnedMemoryIsOnlyEmptied) {
  BSTR elements[2] = {SysAllocString(u"x"), nullptr};
  SAFEARRAY array = {};
  array.cDims = 1;
  // FADF_STATIC marks memory that the array does not own. The descriptor and the elements are
  // locals here, so destroying may free the string and null its slot but must not free either
  // block.
  array.fFeatures = FADF_STATIC | FADF_BSTR;
  array.cbElements = sizeof(BSTR);
  array.pvData = elements;
  array.rgsabound[0] = {2, 0};
  EXPECT_EQ(SafeArrayDestroy(&array), S_OK);
  EXPECT_EQ(elements[0], nullptr);
}

}  // namespace
