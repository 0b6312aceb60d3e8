/*
 * Lets the broker read, write and free COM VARIANT values. On writing, VarTypeOf picks a union
 * type for the source, that type converts into the union, and the VARTYPE is set last. On reading,
 * Unwrap maps the VARTYPE back through TypeOfVarType and returns the type with the address of the
 * data. The two maps are not inverses, because several source types share one VARTYPE. BOOL,
 * SCODE, DATE and CY are children of the variant type; the other types come from the built-in
 * table, which must be filled first.
 */
#include "broker/zynvariant.h"

#include "broker/zynfundamental.h"
#include "broker/zynreference.h"
#include "broker/zynsafearray.h"
#include "broker/zynstruct.h"
#include "broker/zyntyperegistry.h"
#include "foundation/zuclass.h"

namespace {

ZynType* BuiltIn(int32_t index) { return ZynBuiltInType(index); }

// "tagVARIANT": the type word, three reserved words and the 8-byte union,
// which travels as one 64-bit integer word (as C passes our VARIANT).
ZynStruct* MakeLayout() {
  ZynType* word = BuiltIn(ZynSubUnsignedShort);
  // Four 2-byte words at 0, 2, 4 and 6 fill the first 8 bytes, which puts the union at offset 8.
  auto* layout = new ZynStruct(
      ZuIntern("tagVARIANT"),
      {ZynStructMember::Create("vt", new ZynAlias(ZuIntern("VARTYPE"), word), 0),
       ZynStructMember::Create("wReserved1", word, 2),
       ZynStructMember::Create("wReserved2", word, 4),
       ZynStructMember::Create("wReserved3", word, 6),
       ZynStructMember::Create("The Union", BuiltIn(ZynIndexGenericPointer), 8)});
  layout->Layout(false, 0, 0, true);
  return layout;
}

// VARTYPEs whose value owns nothing.
bool IsFlatVarType(VARTYPE vt) {
  // A by-reference VARIANT only points at storage held elsewhere, so even VT_BYREF with VT_BSTR
  // has nothing to free.
  if (vt & VT_BYREF) return true;
  switch (vt) {
    // The array bit keeps a value from matching here: VT_ARRAY | VT_I4 is 0x2003, not 3, and so
    // goes on to VariantClear along with VT_BSTR.
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
    case 10: case 11: case 16: case 17: case 18: case 19: case 22: case 23:
      return true;
    default:
      return false;
  }
}

}  // namespace

ZynAny::ZynAny(ZuAtom* name, ZynStruct* representation)
    : ZynType(name, ZynTypeAny), representation_(representation) {
  Link(representation);
  // Without a representation the size and alignment stay at -1.
  if (representation)
    SetLayout(representation->Size(), representation->Alignment(), representation->CodeWord());
}

ZuClassDescriptor* ZynAny::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynAny", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynAny::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynAny::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynType::HandleLifecycle(event, kind, deletions);
  if (passed != 0) PassOn(passed, representation_, ZynRefLink, deletions);
  return passed;
}

ZynType* ZynAny::Resolve() { return representation_; }

ZynOleVariant::ZynOleVariant() : ZynAny(ZuIntern("VARIANT"), MakeLayout()) {
  // With the index fixed, RegistryIndex returns at once and never enters this type in a registry.
  SetFixedIndex(ZynIndexVariant);
  // Makes ZynResolvedSource call Unwrap when a VARIANT is the source of a conversion.
  SetTypeFlags(ZynTypeIndirect);
  ZuTypedValue trueValue;
  trueValue.SetUShort(0xFFFF);
  bool_ = new ZynBoolean(ZuIntern("BOOL"), static_cast<ZynFundamental*>(BuiltIn(ZynSubUnsignedShort)),
                         trueValue);
  scode_ = new ZynAlias(ZuIntern("SCODE"), BuiltIn(ZynSubUnsignedLong));
  date_ = new ZynAlias(ZuIntern("DATE"), BuiltIn(ZynSubDouble));
  // Our CY is an 8-byte integer: aligned as one.
  currency_ = new ZynStruct(ZuIntern("CY"),
                            {ZynStructMember::Create("Lo", BuiltIn(ZynSubUnsignedLong), 0),
                             ZynStructMember::Create("Hi", BuiltIn(ZynSubSignedLong), 4)});
  currency_->Layout(false, static_cast<int32_t>(alignof(int64_t)), 0, true);
  for (ZynType* child : {static_cast<ZynType*>(bool_), static_cast<ZynType*>(scode_),
                         static_cast<ZynType*>(date_), static_cast<ZynType*>(currency_)})
    Adopt(this, child, ZynRefContainment);
}

ZuClassDescriptor* ZynOleVariant::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynOleVariant", &ZynAny::ClassDescriptor);
}

ZuClassDescriptor* ZynOleVariant::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynOleVariant::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynAny::HandleLifecycle(event, kind, deletions);
  if (passed == 0) return passed;
  // These must stay in step with the children adopted in the constructor; one left out would miss
  // lifecycle events.
  PassOn(passed, bool_, ZynRefContainment, deletions);
  PassOn(passed, scode_, ZynRefContainment, deletions);
  PassOn(passed, date_, ZynRefContainment, deletions);
  PassOn(passed, currency_, ZynRefContainment, deletions);
  return passed;
}

// Callers judge success by unionType, not by the result: a null there means that no VARTYPE fits.
VARTYPE ZynOleVariant::VarTypeOf(ZynType* type, ZynType** unionType) {
  *unionType = nullptr;
  // Aliases are lost here, so a DATE source is stored as VT_R8 and an SCODE source as VT_I4.
  type = ZynStripAliases(type);
  if (!type) return VT_EMPTY;
  // Must precede the family test: a boolean's code 0x23 OR 0x0F gives 0x2F, so it would otherwise
  // be taken for a plain fundamental.
  if (type->Code() == ZynTypeBoolean) {
    *unionType = bool_;
    return VT_BOOL;
  }
  if (type->Family() == ZynTypeFundamental) {
    switch (static_cast<ZynFundamental*>(type)->SubCode()) {
      case ZynSubSignedShort: *unionType = BuiltIn(ZynSubSignedShort); return VT_I2;
      // Signed bytes and characters are stored as VT_UI1 too, so they read back as UnsignedByte.
      case ZynSubSignedByte: case ZynSubUnsignedByte: case ZynIndexChar:
        *unionType = BuiltIn(ZynSubUnsignedByte);
        return VT_UI1;
      case ZynSubFloat: *unionType = BuiltIn(ZynSubFloat); return VT_R4;
      case ZynSubDouble: case ZynSubLongDouble: *unionType = BuiltIn(ZynSubDouble); return VT_R8;
      // Unsigned short is widened and the unsigned 32-bit types lose their sign information: each
      // reads back as SignedLong.
      case ZynSubSignedLong: case ZynSubUnsignedLong: case ZynSubSignedInt:
      case ZynSubUnsignedInt: case ZynSubUnsignedShort:
        *unionType = BuiltIn(ZynSubSignedLong);
        return VT_I4;
      default: return VT_EMPTY;
    }
  }
  if (type->Code() == ZynTypeString) {
    *unionType = BuiltIn(ZynIndexBString);
    return VT_BSTR;
  }
  if (type->Code() == ZynTypeStruct && type->Name() == currency_->Name() &&
      currency_->CanConvertFrom(type, 0xFF) != ZynConvertNever) {
    *unionType = currency_;
    return VT_CY;
  }
  return VT_EMPTY;
}

ZynType* ZynOleVariant::TypeOfVarType(VARTYPE vt) {
  switch (vt) {
    // Void marks a known but valueless VARTYPE, whereas the null at the end means an unsupported
    // one.
    case VT_EMPTY: case VT_NULL: return BuiltIn(ZynSubVoid);
    case VT_I2: return BuiltIn(ZynSubSignedShort);
    case VT_I4: return BuiltIn(ZynSubSignedLong);
    case VT_R4: return BuiltIn(ZynSubFloat);
    case VT_R8: return BuiltIn(ZynSubDouble);
    case VT_CY: return currency_;
    case VT_DATE: return date_;
    case VT_BSTR: return BuiltIn(ZynIndexBString);
    case VT_ERROR: return scode_;
    case VT_BOOL: return bool_;
    // A nested VARIANT gives this same indirect type, so a resolution can unwrap it once more.
    case VT_VARIANT: return this;
    case VT_I1: return BuiltIn(ZynSubSignedByte);
    case VT_UI1: return BuiltIn(ZynSubUnsignedByte);
    case VT_UI2: return BuiltIn(ZynSubUnsignedShort);
    case VT_UI4: return BuiltIn(ZynSubUnsignedLong);
    case VT_INT: return BuiltIn(ZynSubSignedInt);
    case VT_UINT: return BuiltIn(ZynSubUnsignedInt);
    case 30: return BuiltIn(ZynIndexString);
    case 31: return BuiltIn(ZynIndexWideString);
    default: return nullptr;
  }
}

ZynType* ZynOleVariant::Unwrap(void* value, void** inner, int32_t* owned, ZynType*, intptr_t) {
  if (owned) *owned = 0;
  if (inner) *inner = nullptr;
  auto* variant = static_cast<VARIANT*>(value);
  if (!variant) return nullptr;
  // Leaves the element or target type: VT_ARRAY | VT_BYREF | VT_I4 becomes VT_I4.
  const VARTYPE vt = static_cast<VARTYPE>(variant->vt & ~(VT_ARRAY | VT_BYREF));
  ZynType* type = TypeOfVarType(vt);
  if (!type) return nullptr;
  // The union's members share one address, so that of lVal serves whichever is in use. For an
  // array the result is the address of the SAFEARRAY pointer, not the pointer itself.
  void* data = (variant->vt & VT_BYREF) ? variant->byref : static_cast<void*>(&variant->lVal);
  if (variant->vt & VT_ARRAY) {
    // Made anew on each call; the caller's reference is what keeps it. The array data still
    // belongs to the VARIANT, hence owned stays 0.
    auto* array = new ZynOleSafeArray(ZuIntern(""), type, BuiltIn(ZynIndexGenericPointer));
    if (inner) *inner = data;
    return ZynHold(array);
  }
  // For empty and null the address stays null, so ZynResolvedSource::Present answers false and the
  // conversion is refused.
  if (inner && vt != VT_EMPTY && vt != VT_NULL) *inner = data;
  return ZynHold(type);
}

int32_t ZynOleVariant::CanConvertFrom(ZynType* source, uint32_t flags) {
  source = ZynStripAliases(source);
  if (!source) return ZynConvertNever;
  // A sequence is judged by its element type, since it would become an array of that element's
  // VARTYPE.
  if (source->Code() == ZynTypeSequence) {
    auto* element = static_cast<ZynType*>(source->Referenced());
    return element ? CanConvertFrom(element, flags) : ZynConvertNever;
  }
  if (source->Code() == ZynTypeStruct) {
    const int32_t answer = currency_->CanConvertFrom(source, flags);
    if (answer != ZynConvertNever) return answer;
  } else if (source->Family() == ZynTypeFundamental || source->Code() == ZynTypeString) {
    // Numbers and strings also get "depends", never "always", so the caller learns the outcome
    // only from ConvertFrom.
    return ZynConvertDepends;
  }
  return ZynOtherSourceAnswer(source);
}

int32_t ZynOleVariant::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                                   uint32_t flags, intptr_t extra) {
  auto* variant = static_cast<VARIANT*>(target);
  // The VARTYPE is read only when assigning; otherwise the target need not hold a value yet.
  if (assign && (variant->vt & VT_BYREF)) {
    // The VARIANT designates the storage that receives the value.
    void* storage = nullptr;
    int32_t owned = 0;
    ZynType* type = Unwrap(variant, &storage, &owned, nullptr, extra);
    int32_t failure = ZynConvertFailed;
    // Assigns in turn, so the old value in the referenced storage is dealt with by its own type.
    // With no type or no storage, as for VT_BYREF with VT_EMPTY, the result is ZynConvertFailed.
    if (type && storage) failure = type->ConvertFrom(source, value, storage, 1, flags, extra);
    ZynRelease(type);
    return failure;
  }
  if (assign) FreeValue(variant, extra);
  // From here until success the VARIANT reads as VT_EMPTY, so every failure below leaves one that
  // can be freed without touching the union.
  VariantInit(variant);
  // Family 0 matches no type, because every family code ends in F. Nested VARIANTs are therefore
  // unwrapped until another type or an owned temporary is reached.
  ZynResolvedSource resolved(source, value, 0, this, extra);
  if (!resolved.Present()) return ZynConvertIncompatible;
  ZynType* from = resolved.Type();
  ZynType* unionType = nullptr;
  if (from->Code() == ZynTypeSequence) {
    const VARTYPE vt = VarTypeOf(from->Referenced(), &unionType);
    if (!unionType) return ZynConvertIncompatible;
    auto* array = new ZynOleSafeArray(ZuIntern(""), unionType, BuiltIn(ZynIndexGenericPointer));
    // The array type is needed only for this conversion, and the reference keeps it alive until
    // the Release below.
    array->AddRef();
    const int32_t failure = array->ConvertFrom(from, resolved.Value(), &variant->parray, 0, flags, extra);
    array->Release();
    if (failure) return failure;
    // Elements of SignedLong give VT_I4 | VT_ARRAY, which Unwrap later splits again.
    variant->vt = static_cast<VARTYPE>(vt | VT_ARRAY);
    return 0;
  }
  const VARTYPE vt = VarTypeOf(from, &unionType);
  if (!unionType) return ZynConvertIncompatible;
  const int32_t failure = unionType->ConvertFrom(from, resolved.Value(), &variant->lVal, 0, flags, extra);
  if (failure) {
    VariantInit(variant);
    return failure;
  }
  variant->vt = vt;
  return 0;
}

void ZynOleVariant::FreeValue(void* value, intptr_t) {
  auto* variant = static_cast<VARIANT*>(value);
  // Flat values are left untouched, VARTYPE included; only VariantClear resets it to VT_EMPTY.
  if (!variant || IsFlatVarType(variant->vt)) return;
  VariantClear(variant);
}
