#pragma once
#include <cstdint>

#include "broker/zyntype.h"
#include "platform/oleauto.h"

class ZynAlias;
class ZynBoolean;
class ZynStruct;

// A value that carries its own type, laid out as its representation
// structure.
class ZynAny : public ZynType {
public:
  ZynAny(ZuAtom* name, ZynStruct* representation);

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;
  ZynType* Resolve() override;
  // The converter of value kinds the any-type does not know itself; none.
  virtual ZynType* SecondaryConverter() { return nullptr; }

private:
  ZynType* representation_;
};

// "VARIANT": our 16-byte VARIANT, with the auxiliary types of its values.
class ZynOleVariant : public ZynAny {
public:
  // Made with the built-in types, after the fundamentals and strings.
  ZynOleVariant();

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;
  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  void FreeValue(void* value, intptr_t extra) override;
  // The type of the value the VARIANT holds (or designates by reference)
  // and its address; none for Empty and Null.
  ZynType* Unwrap(void* value, void** inner, int32_t* owned, ZynType* target,
                  intptr_t extra) override;

  // The VARTYPE a value of the type takes in a VARIANT and the type that
  // converts it into the union; VT_EMPTY and none when it cannot.
  VARTYPE VarTypeOf(ZynType* type, ZynType** unionType);

  ZynBoolean* Bool() const { return bool_; }
  ZynAlias* Scode() const { return scode_; }
  ZynAlias* Date() const { return date_; }
  ZynStruct* Currency() const { return currency_; }

private:
  // The type of the VARTYPE's value (VT_ARRAY and VT_BYREF masked off).
  ZynType* TypeOfVarType(VARTYPE vt);

  ZynBoolean* bool_;
  ZynAlias* scode_;
  ZynAlias* date_;
  ZynStruct* currency_;
};

