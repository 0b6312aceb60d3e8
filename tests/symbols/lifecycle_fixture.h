#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym.h"
#include "symbols/bitypes.h"
#include "values/bistringvalue.h"
#include "values/bivariant.h"

// What a fake interpreter service was asked: the symbol, the object the
// slot held and the context symbol of each object release.
struct ObjectRelease {
  BiSymbol* symbol;
  ObjectRef* object;
  BiSymbol* context;
};

// Lays out the members of the user Type and gives it their size and
// alignment.
inline void LayOutUserType(BiSymbol* type) {
  TypeLayout record{};
  EXPECT_TRUE(LayoutTypeMembers(type->kindWords.type.typeMembers, &record));
  type->size = record.size;
  type->kindWords.type.alignment = record.alignment;
}

// The engine services the value and teardown code calls, replaced by fakes
// that record their calls; every ZuMalloc block a test makes must be gone
// when it ends. The releases drop the use the slot held and empty it.
class LifecycleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZuEngineServices services = ZuGetEngineServices();
    services.releaseObjectValue = [](BiSymbol* symbol, ObjectRef** slot, BiSymbol* context) {
      Releases().push_back({symbol, *slot, context});
      if (*slot) {
        ObjectRefDropUse(*slot);
        *slot = nullptr;
      }
    };
    InstallServices(services);
    previous_ = ZuSetEngineServices(services);
    Releases().clear();
    liveBlocks_ = ZuLiveBlockCount();
  }

  void TearDown() override {
    ZuSetEngineServices(previous_);
    EXPECT_EQ(ZuLiveBlockCount(), liveBlocks_) << "ZuMalloc blocks left over";
  }

  // For fixtures that fake more of the engine.
  virtual void InstallServices(ZuEngineServices&) {}

  static std::vector<ObjectRelease>& Releases() {
    static std::vector<ObjectRelease> releases;
    return releases;
  }

  // Symbols made outside the name tables live as long as the test.
  BiSymbol* MakeSymbol(int32_t kind, int32_t typeCode, int32_t size, BiSymbol* typeSymbol = nullptr,
                       uint32_t flags = 0) {
    BiSymbol& symbol = symbols_.emplace_back();
    symbol.kind = kind;
    symbol.typeCode = typeCode;
    symbol.size = size;
    symbol.typeSymbol = typeSymbol;
    symbol.flags = flags;
    return &symbol;
  }

  // The type symbol of a built-in type, sized by the type table.
  BiSymbol* Builtin(int32_t typeCode) {
    return MakeSymbol(kSymbolType, typeCode, BuiltinTypeLayout(typeCode).size);
  }

  BiSymbol* FixedStringType(int32_t length) {
    return MakeSymbol(kSymbolType, kTypeString, length, nullptr, kFlagFixedString);
  }

  // A defined variable of a built-in type, or of the given type symbol.
  BiSymbol* Variable(int32_t typeCode, int32_t storageClass = kStorageModule) {
    BiSymbol* type = Builtin(typeCode);
    return TypedVariable(typeCode, type, type->size, storageClass);
  }

  BiSymbol* TypedVariable(int32_t typeCode, BiSymbol* type, int32_t size,
                          int32_t storageClass = kStorageModule, uint32_t flags = 0) {
    BiSymbol* variable = MakeSymbol(kSymbolVariable, typeCode, size, type, kFlagDefined | flags);
    variable->storageClass = storageClass;
    return variable;
  }

  // A member of a user Type; offsets come from UserType.
  BiSymbol* Member(BiSymbol* type, uint32_t flags = 0) {
    return MakeSymbol(kSymbolTypeMember, type->typeCode, type->size, type,
                      flags | (type->flags & kFlagFixedString));
  }

  // A user Type of the members in order, laid out by the type table.
  BiSymbol* UserType(std::initializer_list<BiSymbol*> members) {
    BiSymbol* type = MakeSymbol(kSymbolType, kTypeUserType, 0);
    BiSymbol** link = &type->kindWords.type.typeMembers;
    for (BiSymbol* member : members) {
      *link = member;
      link = &member->sibling;
    }
    LayOutUserType(type);
    return type;
  }

  // An array variable of count elements of the element type: in place, or
  // held by a descriptor (dynamic or of fixed bounds).
  BiSymbol* ArrayVariable(BiSymbol* element, int32_t count, uint32_t flags,
                          int32_t storageClass = kStorageModule) {
    return TypedVariable(kTypeArray, element, element->size * count, storageClass, flags);
  }

  // A descriptor with one dimension of count zeroed elements, and bounds.
  static ArrayDescriptor NewDescriptor(const BiSymbol* element, int32_t count) {
    ArrayDescriptor descriptor{};
    descriptor.dimensionCount = 1;
    descriptor.elementSize = static_cast<uint16_t>(element->size);
    descriptor.dataSize = static_cast<uint32_t>(element->size * count);
    descriptor.elementType = element;
    descriptor.bounds = static_cast<ArrayBound*>(ZuMalloc(sizeof(ArrayBound)));
    *descriptor.bounds = {1, count};
    EXPECT_NE(AllocArrayData(&descriptor), nullptr);
    return descriptor;
  }

  // A String value owning a copy of the text, with the length word's flag.
  static BiString OwnedString(const char* text, uint32_t flag = 0) {
    BiString string = CopyString(text, static_cast<uint32_t>(std::strlen(text)));
    string.length |= flag;
    return string;
  }

  static std::string TextOf(const BiString& string) {
    return std::string(string.text, string.length & BiStringLengthMask);
  }

  // A VT_BSTR Variant of the text.
  static VARIANT BstrVariant(const char16_t* text) {
    VARIANT variant{};
    variant.vt = VT_BSTR;
    variant.bstrVal = SysAllocString(text);
    return variant;
  }

  static VARIANT ObjectVariant(ObjectRef* object) {
    VARIANT variant{};
    variant.vt = VT_OBJECTREF;
    variant.byref = object;
    return variant;
  }

private:
  std::deque<BiSymbol> symbols_;
  ZuEngineServices previous_{};
  int64_t liveBlocks_ = 0;
};
