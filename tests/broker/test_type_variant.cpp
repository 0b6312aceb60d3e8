/*
 * Checks the VARIANT type: its memory layout, the VARTYPE chosen for each source type, and
 * conversions into and out of VARIANT values. Conversions run through ConvertFrom on the target
 * type, so the variant type is the target when a VARIANT is filled and the source when one is
 * read. A result of 0 means the value was converted; other results stand for the different
 * refusals. A filled VARIANT may own a string or a safe array, so the tests count live strings and
 * call FreeValue to see that storage is let go.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "broker/zynarray.h"
#include "broker/zynfundamental.h"
#include "broker/zynreference.h"
#include "broker/zynsafearray.h"
#include "broker/zynstruct.h"
#include "broker/zynvariant.h"
#include "foundation/zuclass.h"
#include "platform/oleauto.h"
#include "tests/broker/type_fixture.h"

namespace {

using VariantTest = TypeTest;

ZynType* B(int32_t index) { return ZynBuiltInType(index); }
// The cast is unchecked and relies on the built-in type at ZynIndexVariant being a ZynOleVariant.
ZynOleVariant* Variant() { return static_cast<ZynOleVariant*>(ZynBuiltInType(ZynIndexVariant)); }

TEST_F(VariantTest, TheVariantTypeAndItsAuxiliaryTypes) {
  ZynOleVariant* variant = Variant();
  EXPECT_STREQ(variant->Name()->Text(), "VARIANT");
  EXPECT_STREQ(variant->GetClassDescriptor()->Name(), "ZynOleVariant");
  EXPECT_EQ(variant->Code(), ZynTypeAny);
  EXPECT_EQ(variant->RegistryIndex(), 31);
  EXPECT_EQ(variant->TypeFlags(), ZynTypeIndirect);
  EXPECT_EQ(variant->Size(), static_cast<int32_t>(sizeof(VARIANT)));
  EXPECT_EQ(variant->Alignment(), static_cast<int32_t>(alignof(VARIANT)));
  EXPECT_EQ(variant->CodeWord(), ZynBlockCodeWord(16, 8));
  // Resolve gives the struct behind the variant type. Four 16-bit members fill bytes 0 to 7 and
  // the 8-byte union follows at offset 8, which makes the 16 bytes, aligned to 8, of the block
  // code word above.
  auto* layout = static_cast<ZynStruct*>(variant->Resolve());
  ASSERT_NE(layout, nullptr);
  EXPECT_STREQ(layout->Name()->Text(), "tagVARIANT");
  struct Member {
    const char* name;
    int32_t offset;
    int32_t size;
  } members[] = {{"vt", 0, 2}, {"wReserved1", 2, 2}, {"wReserved2", 4, 2}, {"wReserved3", 6, 2},
                 {"The Union", 8, 8}};
  ASSERT_EQ(layout->MemberCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(layout->Member(i)->name->Text(), members[i].name);
    EXPECT_EQ(layout->Member(i)->offset, members[i].offset);
    EXPECT_EQ(layout->Member(i)->type->Size(), members[i].size);
  }
  // The code that reads or writes the union through lVal depends on this offset agreeing with the
  // layout's fifth member.
  EXPECT_EQ(offsetof(VARIANT, lVal), 8u);
  // The union travels as one 64-bit integer word.
  EXPECT_EQ(layout->Member(4)->type->CodeWord(), ZynCodePointer);
  EXPECT_STREQ(layout->Member(0)->type->Name()->Text(), "VARTYPE");
  EXPECT_EQ(layout->Member(0)->type->Code(), ZynTypeAlias);

  EXPECT_EQ(variant->Currency()->Size(), 8);
  EXPECT_EQ(variant->Currency()->Alignment(), static_cast<int32_t>(alignof(int64_t)));
  EXPECT_EQ(variant->Currency()->Member(1)->offset, 4);
  EXPECT_EQ(variant->Bool()->Size(), 2);
  // VARIANT_TRUE is -1 in 16 bits, so true has all bits set, not just the lowest.
  EXPECT_EQ(variant->Bool()->TrueBits(), 0xFFFFu);
  EXPECT_EQ(variant->Date()->Target(), B(ZynSubDouble));
  EXPECT_EQ(variant->Scode()->Target(), B(ZynSubUnsignedLong));
}

TEST_F(VariantTest, VarTypesOfTypes) {
  ZynOleVariant* variant = Variant();
  // unionType is the type in which the value is stored in the union, which may differ from the
  // source: an unsigned short is widened to SignedLong under VT_I4, and a long double is narrowed
  // to Double under VT_R8. Types with no counterpart give VT_EMPTY and a null union type.
  struct Case {
    ZynType* type;
    VARTYPE vt;
    ZynType* unionType;
  } cases[] = {
      {variant->Bool(), VT_BOOL, variant->Bool()},
      {B(ZynSubVoid), VT_EMPTY, nullptr},
      {B(ZynSubSignedShort), VT_I2, B(ZynSubSignedShort)},
      {B(ZynSubSignedByte), VT_UI1, B(ZynSubUnsignedByte)},
      {B(ZynSubUnsignedByte), VT_UI1, B(ZynSubUnsignedByte)},
      {B(ZynIndexChar), VT_UI1, B(ZynSubUnsignedByte)},
      {B(ZynSubFloat), VT_R4, B(ZynSubFloat)},
      {B(ZynSubDouble), VT_R8, B(ZynSubDouble)},
      {B(ZynSubLongDouble), VT_R8, B(ZynSubDouble)},
      {B(ZynSubSignedLong), VT_I4, B(ZynSubSignedLong)},
      {B(ZynSubUnsignedLong), VT_I4, B(ZynSubSignedLong)},
      {B(ZynSubSignedInt), VT_I4, B(ZynSubSignedLong)},
      {B(ZynSubUnsignedInt), VT_I4, B(ZynSubSignedLong)},
      {B(ZynSubUnsignedShort), VT_I4, B(ZynSubSignedLong)},
      {B(ZynIndexWideChar), VT_I4, B(ZynSubSignedLong)},
      {B(ZynIndexString), VT_BSTR, B(ZynIndexBString)},
      {B(ZynIndexWideString), VT_BSTR, B(ZynIndexBString)},
      {variant->Currency(), VT_CY, variant->Currency()},
      {variant->Date(), VT_R8, B(ZynSubDouble)},
      {B(ZynIndexObjectReference), VT_EMPTY, nullptr},
  };
  for (const Case& c : cases) {
    // Starts from a non-null marker that is never dereferenced, so the rows expecting null prove
    // that VarTypeOf writes the result even when it finds no match.
    ZynType* unionType = reinterpret_cast<ZynType*>(1);
    EXPECT_EQ(variant->VarTypeOf(c.type, &unionType), c.vt) << c.type->Name()->Text();
    EXPECT_EQ(unionType, c.unionType) << c.type->Name()->Text();
  }
}

TEST_F(VariantTest, VariantsFromValues) {
  ZynOleVariant* variant = Variant();
  VARIANT v;
  VariantInit(&v);
  int16_t five = 5;
  ASSERT_EQ(variant->ConvertFrom(B(ZynSubSignedShort), &five, &v, 0, 0, 0), 0);
  EXPECT_EQ(v.vt, VT_I2);
  EXPECT_EQ(v.iVal, 5);
  char16_t letter = u'Z';
  // The fourth argument is 0 for the freshly initialised v and 1 once v holds an earlier value,
  // which is then let go before the new one is stored.
  ASSERT_EQ(variant->ConvertFrom(B(ZynIndexWideChar), &letter, &v, 1, 0, 0), 0);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 'Z');
  int32_t seven = 7;
  uint16_t truth = 0;
  // Any nonzero number becomes the full 0xFFFF pattern: 7 is not copied bit by bit.
  ASSERT_EQ(variant->Bool()->ConvertFrom(B(ZynSubSignedLong), &seven, &truth, 0, 0, 0), 0);
  EXPECT_EQ(truth, 0xFFFF);
  truth = 1;  // any true value of a BOOL source is VARIANT_TRUE
  ASSERT_EQ(variant->ConvertFrom(variant->Bool(), &truth, &v, 1, 0, 0), 0);
  EXPECT_EQ(v.vt, VT_BOOL);
  EXPECT_EQ(v.boolVal, VARIANT_TRUE);
  const char* text = "h\xC3\xA9";
  const int64_t before = SysLiveStringCount();
  ASSERT_EQ(variant->ConvertFrom(B(ZynIndexString), &text, &v, 1, 0, 0), 0);
  EXPECT_EQ(v.vt, VT_BSTR);
  // The UTF-8 bytes C3 A9 become the single UTF-16 unit 00E9, so the BSTR holds two characters
  // made from three bytes.
  EXPECT_EQ(std::u16string(v.bstrVal), u"h\u00E9");
  EXPECT_EQ(SysLiveStringCount(), before + 1);
  double d = 2.5;
  ASSERT_EQ(variant->ConvertFrom(B(ZynSubDouble), &d, &v, 1, 0, 0), 0);  // frees the BSTR
  EXPECT_EQ(SysLiveStringCount(), before);
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_EQ(v.dblVal, 2.5);
  // A currency value is a 64-bit integer counting ten-thousandths, here -12345678.9012. It must
  // arrive unchanged, with no trip through a floating-point type.
  int64_t money = -123456789012LL;
  ASSERT_EQ(variant->ConvertFrom(variant->Currency(), &money, &v, 1, 0, 0), 0);
  EXPECT_EQ(v.vt, VT_CY);
  EXPECT_EQ(v.cyVal, money);
  void* none = nullptr;
  // A source without a VARTYPE is refused with 1, yet v is still rewritten: it ends as VT_EMPTY
  // and does not keep the currency from before.
  EXPECT_EQ(variant->ConvertFrom(B(ZynIndexObjectReference), &none, &v, 1, 0, 0), 1);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(variant->CanConvertFrom(B(ZynSubSignedShort), 0), -1);
  EXPECT_EQ(variant->CanConvertFrom(B(ZynIndexString), 0), -1);
  EXPECT_EQ(variant->CanConvertFrom(variant->Currency(), 0), 1);
  // 0 is the answer for a source that cannot be converted, in step with the refusal by ConvertFrom
  // above; -1 and 1 both go with conversions that succeed.
  EXPECT_EQ(variant->CanConvertFrom(B(ZynIndexObjectReference), 0), 0);
}

TEST_F(VariantTest, AVariantOfAnArrayHoldsASafeArray) {
  ZynOleVariant* variant = Variant();
  Held<ZynArray> doubles(new ZynArray(ZuIntern("D"), B(ZynSubDouble), 1, 3));
  double values[3] = {1.5, 2.5, 3.5};
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(variant->ConvertFrom(doubles.get(), values, &v, 0, 0, 0), 0);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_R8);
  ASSERT_NE(v.parray, nullptr);
  EXPECT_EQ(v.parray->cDims, 1);
  EXPECT_EQ(v.parray->cbElements, 8u);
  // The safe array keeps the lower bound 1 of the source type, while pvData is indexed from 0, so
  // index 2 below is the third element.
  EXPECT_EQ(v.parray->rgsabound[0].lLbound, 1);
  EXPECT_EQ(static_cast<double*>(v.parray->pvData)[2], 3.5);
  EXPECT_EQ(variant->CanConvertFrom(doubles.get(), 0), -1);

  // And back: the VARIANT unwraps to a safe array of doubles.
  double back[3] = {};
  ASSERT_EQ(doubles->ConvertFrom(variant, &v, back, 0, 0, 0), 0);
  EXPECT_EQ(back[1], 2.5);
  // The variant owns the safe array it was given, and FreeValue releases it and resets vt to
  // VT_EMPTY so that it cannot be released twice.
  variant->FreeValue(&v, 0);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST_F(VariantTest, ValuesFromVariants) {
  ZynOleVariant* variant = Variant();
  // The bits go into the union as they are, and vt decides how they widen: 0xFF as VT_I1 is
  // sign-extended to -1, while 200 as VT_UI1 stays 200 and 0xFFFF as VT_BOOL reads as 65535.
  // VT_EMPTY and VT_NULL hold no value, so kind 1 is expected.
  struct Case {
    VARTYPE vt;
    int64_t bits;
    int32_t kind;
    int32_t expected;
  } cases[] = {
      {VT_I2, 300, 0, 300},          {VT_I4, 70000, 0, 70000}, {VT_R8, 0, 0, 0},
      {VT_BOOL, 0xFFFF, 0, 65535},   {VT_UI1, 200, 0, 200},    {VT_EMPTY, 0, 1, 0},
      {VT_NULL, 0, 1, 0},            {VT_ERROR, 9, 0, 9},      {VT_I1, 0xFF, 0, -1},
  };
  for (const Case& c : cases) {
    VARIANT v;
    VariantInit(&v);
    v.vt = c.vt;
    // Copies all 8 bytes of the union, although lVal itself is only 4 wide.
    std::memcpy(&v.lVal, &c.bits, 8);
    if (c.vt == VT_R8) v.dblVal = 12.75;
    int32_t out = -99;
    const int32_t kind = B(ZynSubSignedLong)->ConvertFrom(variant, &v, &out, 0, 0, 0);
    EXPECT_EQ(kind, c.kind) << c.vt;
    // After a refusal the content of out is not checked. The VT_R8 row is left out too, and its
    // value is checked after the loop.
    if (kind == 0 && c.vt != VT_R8) {
      EXPECT_EQ(out, c.expected) << c.vt;
    }
  }
  VARIANT real;
  VariantInit(&real);
  real.vt = VT_R8;
  real.dblVal = 12.75;
  double out = 0;
  ASSERT_EQ(B(ZynSubDouble)->ConvertFrom(variant, &real, &out, 0, 0, 0), 0);
  EXPECT_EQ(out, 12.75);
  int32_t truncated = 0;
  EXPECT_EQ(B(ZynSubSignedLong)->ConvertFrom(variant, &real, &truncated, 0, 0, 0), 0);
  // The fraction is cut off, not rounded: 12.75 gives 12, where rounding would give 13.
  EXPECT_EQ(truncated, 12);
}

TEST_F(VariantTest, AByReferenceVariantWritesWhereItPoints) {
  ZynOleVariant* variant = Variant();
  int32_t storage = 0;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_I4;
  v.byref = &storage;
  int16_t seven = 7;
  // The short is widened to the 4-byte type named beside VT_BYREF and stored through the pointer.
  // The variant itself keeps its type and pointer, even though the fourth argument allows its old
  // value to be let go.
  ASSERT_EQ(variant->ConvertFrom(B(ZynSubSignedShort), &seven, &v, 1, 0, 0), 0);
  EXPECT_EQ(storage, 7);
  EXPECT_EQ(v.vt, VT_BYREF | VT_I4);
  // Reading through it reaches the same storage.
  int16_t back = 0;
  ASSERT_EQ(B(ZynSubSignedShort)->ConvertFrom(variant, &v, &back, 0, 0, 0), 0);
  EXPECT_EQ(back, 7);
  variant->FreeValue(&v, 0);  // owns nothing
  EXPECT_EQ(v.vt, VT_BYREF | VT_I4);
  v.vt = VT_BYREF | 99;  // designates no storage of a known type
  EXPECT_EQ(variant->ConvertFrom(B(ZynSubSignedShort), &seven, &v, 1, 0, 0), 19);
}

}  // namespace
