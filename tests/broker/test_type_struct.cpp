/*
 * Tests the types built from other types: structures, references, aliases, pointers, function
 * pointers and object references. Structures convert member by member, references and aliases pass
 * the work on to the type behind them, pointers copy an address, and object references go through
 * the cast and hold counting of their class. As in the other conversion tests, the fourth argument
 * of ConvertFrom is 1 when the target already holds a value and 0 when it does not, and a nonzero
 * result is an error kind. A structure is laid out before its offsets, size or conversions are
 * used. Much of the checking concerns ownership: what is freed when a conversion fails, and what
 * outlives what.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "broker/zynclass.h"
#include "broker/zynfundamental.h"
#include "broker/zynobjectref.h"
#include "broker/zynpointer.h"
#include "broker/zynreference.h"
#include "broker/zynstruct.h"
#include "broker/zynstring.h"
#include "foundation/zuclass.h"
#include "platform/oleauto.h"
#include "tests/broker/type_fixture.h"

namespace {

using StructTest = TypeTest;

ZynType* B(int32_t index) { return ZynBuiltInType(index); }

// The structure comes back without a layout, so the caller must call Layout before reading sizes,
// and owns the result. The byte, long, short order leaves gaps that depend on the packing. Each
// call creates its own member records, so two results are equal by content and not by sharing.
ZynStruct* ByteLongShort(const char* name) {
  return new ZynStruct(ZuIntern(name), {ZynStructMember::Create("a", B(ZynSubSignedByte)),
                                        ZynStructMember::Create("b", B(ZynSubSignedLong)),
                                        ZynStructMember::Create("c", B(ZynSubSignedShort))});
}

// Gathers the offsets in member order, so that one comparison covers the whole layout.
std::vector<int32_t> Offsets(ZynStruct* s) {
  std::vector<int32_t> offsets;
  for (int32_t i = 0; i < s->MemberCount(); ++i) offsets.push_back(s->Member(i)->offset);
  return offsets;
}

TEST_F(StructTest, Layouts) {
  constexpr int32_t kPointer = sizeof(void*);
  // With pack 0 the long moves to 4 and the short to 8, and the end at 10 is rounded up to 12.
  // Pack 2 caps each alignment at 2: offsets 0, 2 and 6, size 8. Pack 1 leaves no gaps: 1 + 4 + 2
  // = 7.
  struct Case {
    int32_t pack;
    std::vector<int32_t> offsets;
    int32_t size;
    int32_t alignment;
  } cases[] = {
      {0, {0, 4, 8}, 12, 4},
      {2, {0, 2, 6}, 8, 2},
      {1, {0, 1, 5}, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack);
    Held<ZynStruct> s(ByteLongShort("S"));
    const uint32_t word = s->Layout(true, c.pack, 0, true);
    EXPECT_EQ(Offsets(s.get()), c.offsets);
    EXPECT_EQ(s->Size(), c.size);
    EXPECT_EQ(s->Alignment(), c.alignment);
    // Layout returns the code word made from the final size and alignment, and the structure must
    // keep the same word.
    EXPECT_EQ(word, ZynBlockCodeWord(static_cast<uint32_t>(c.size), static_cast<uint32_t>(c.alignment)));
    EXPECT_EQ(s->CodeWord(), word);
    EXPECT_TRUE(s->IsFlat());
  }
  // A pointer-sized member aligns the structure as C does on this machine.
  struct Native {
    // Same member order as the structure below, so the compiler supplies the expected numbers for
    // the pointer size in use: with 8-byte pointers the offsets are 0, 8 and 16 and the size is
    // 24.
    int8_t a;
    char* text;
    int16_t c;
  };
  Held<ZynStruct> text(new ZynStruct(ZuIntern("T"), {ZynStructMember::Create("a", B(ZynSubSignedByte)),
                                                     ZynStructMember::Create("text", B(ZynIndexString)),
                                                     ZynStructMember::Create("c", B(ZynSubSignedShort))}));
  text->Layout(true, 0, 0, true);
  EXPECT_EQ(Offsets(text.get()), (std::vector<int32_t>{0, static_cast<int32_t>(offsetof(Native, text)),
                                                       static_cast<int32_t>(offsetof(Native, c))}));
  EXPECT_EQ(text->Size(), static_cast<int32_t>(sizeof(Native)));
  EXPECT_EQ(text->Alignment(), kPointer);
  // One member that is a handle is enough to make the whole structure not flat.
  EXPECT_FALSE(text->IsFlat());
  // Without computing, the members keep their offsets.
  Held<ZynStruct> placed(new ZynStruct(ZuIntern("P"), {ZynStructMember::Create("x", B(ZynSubSignedShort), 6)}));
  placed->Layout(false, 0, 0, false);
  // The given offset 6 plus 2 bytes for the short.
  EXPECT_EQ(placed->Size(), 8);
  Held<ZynStruct> empty(new ZynStruct(ZuIntern("E")));
  empty->Layout(true, 0, 0, true);
  // The alignment starts at 1 and not 0 even with no members.
  EXPECT_EQ(empty->Alignment(), 1);
  EXPECT_EQ(empty->Size(), 0);
}

TEST_F(StructTest, EqualityAndSharedIndexes) {
  Held<ZynStruct> a(ByteLongShort("S"));
  Held<ZynStruct> b(ByteLongShort("S"));
  Held<ZynStruct> packed(ByteLongShort("S"));
  // Layout comes before the comparisons, since the offsets it sets are part of what is compared.
  a->Layout(true, 0, 0, true);
  b->Layout(true, 0, 0, true);
  packed->Layout(true, 1, 0, true);
  EXPECT_EQ(a->Equals(b.get()), 1);
  EXPECT_EQ(a->Equals(packed.get()), 0);
  EXPECT_EQ(a->RegistryIndex(), b->RegistryIndex());
  // Equal structures share one index; the packed one differs in its offsets and needs its own,
  // although the name and members match.
  EXPECT_NE(a->RegistryIndex(), packed->RegistryIndex());
  // A record shared by two structures lives until both are gone.
  ZynStructMember* shared = ZynStructMember::Create("x", B(ZynSubDouble));
  {
    Held<ZynStruct> first(new ZynStruct(ZuIntern("F"), {shared}));
    {
      Held<ZynStruct> second(new ZynStruct(ZuIntern("G"), {shared}));
      // Each structure that takes the record counts as one share; the end of the inner scope gives
      // one back without deleting the record.
      EXPECT_EQ(shared->shares, 2);
    }
    EXPECT_EQ(shared->shares, 1);
    // The record must still be readable through the structure that remains.
    EXPECT_EQ(first->Member(0)->type, B(ZynSubDouble));
  }
}

TEST_F(StructTest, MemberConversions) {
  Held<ZynStruct> target(new ZynStruct(ZuIntern("T"), {ZynStructMember::Create("Name", B(ZynIndexBString)),
                                                       ZynStructMember::Create("Count", B(ZynSubSignedShort))}));
  Held<ZynStruct> source(new ZynStruct(ZuIntern("S"), {ZynStructMember::Create("name", B(ZynIndexString)),
                                                       ZynStructMember::Create("count", B(ZynSubSignedLong))}));
  Held<ZynStruct> renamed(new ZynStruct(ZuIntern("R"), {ZynStructMember::Create("label", B(ZynIndexString)),
                                                        ZynStructMember::Create("count", B(ZynSubSignedLong))}));
  target->Layout(true, 0, 0, true);
  source->Layout(true, 0, 0, true);
  renamed->Layout(true, 0, 0, true);
  // Both members have a conversion, but text may be invalid and a long may not fit in a short, so
  // the answer is -1.
  EXPECT_EQ(target->CanConvertFrom(source.get(), 0), -1);
  EXPECT_EQ(target->CanConvertFrom(source.get(), ZynConvertExact), -1);  // names match ignoring case
  // Without flags the members are paired by position, so label may fill Name.
  EXPECT_EQ(target->CanConvertFrom(renamed.get(), 0), -1);
  EXPECT_EQ(target->CanConvertFrom(renamed.get(), ZynConvertCharsNotNumbers), 0);
  EXPECT_EQ(target->CanConvertFrom(target.get(), 0), 1);
  EXPECT_EQ(target->CanConvertFrom(B(ZynSubSignedLong), 0), 0);

  // These two mirror the laid-out source and target, so the addresses of plain C values can be
  // passed in.
  struct S {
    const char* name;
    int32_t count;
  } value{"ab", 7};
  struct T {
    BSTR name;
    int16_t count;
  } out{};
  const int64_t before = SysLiveStringCount();
  ASSERT_EQ(target->ConvertFrom(source.get(), &value, &out, 0, 0, 0), 0);
  EXPECT_EQ(std::u16string(out.name), u"ab");
  EXPECT_EQ(out.count, 7);
  // 70000 is above 32767, the largest short, which gives kind 2. The call passes 1, so the string
  // from the first conversion goes as well as the newly converted one.
  value.count = 70000;  // the second member fails: the first is freed
  EXPECT_EQ(target->ConvertFrom(source.get(), &value, &out, 1, 0, 0), 2);
  EXPECT_EQ(SysLiveStringCount(), before);
  // The exact flag makes names count, and label does not match Name. The fourth argument is back
  // to 0, because the failure above already freed the string in out.
  EXPECT_EQ(target->ConvertFrom(renamed.get(), &value, &out, 0, ZynConvertExact, 0), 1);
  EXPECT_EQ(SysLiveStringCount(), before);
}

TEST_F(StructTest, ReferencesOwnTheirPointee) {
  Held<ZynReference> ref(new ZynReference(ZuIntern("LongRef"), B(ZynSubSignedLong), nullptr));
  EXPECT_EQ(ref->Size(), static_cast<int32_t>(sizeof(void*)));
  EXPECT_EQ(ref->CodeWord(), ZynCodePointer);
  EXPECT_TRUE(ref->HasTypeFlags(ZynTypeIndirect));
  int16_t small = 12;
  int32_t* pointee = nullptr;
  // With 0 as the fourth argument the reference allocates a long of its own and converts the short
  // into it.
  ASSERT_EQ(ref->ConvertFrom(B(ZynSubSignedShort), &small, &pointee, 0, 0, 0), 0);
  ASSERT_NE(pointee, nullptr);
  EXPECT_EQ(*pointee, 12);
  // A reference source is dereferenced once.
  int16_t back = 0;
  // The address passed is that of the reference; the short is read from the long it points at.
  EXPECT_EQ(B(ZynSubSignedShort)->ConvertFrom(ref.get(), &pointee, &back, 0, 0, 0), 0);
  EXPECT_EQ(back, 12);
  // Assigning reuses the pointee.
  int32_t* before = pointee;
  small = 13;
  ASSERT_EQ(ref->ConvertFrom(B(ZynSubSignedShort), &small, &pointee, 1, 0, 0), 0);
  // The same address shows that the new value was written into the existing long, with no second
  // allocation.
  EXPECT_EQ(pointee, before);
  EXPECT_EQ(*pointee, 13);
  // A failing target conversion leaves a null reference and no pointee.
  double huge = 1e20;
  // 1e20 is far beyond a 32-bit integer. The old pointee is released on this failure, so nothing
  // is left to free at the end of the test.
  EXPECT_EQ(ref->ConvertFrom(B(ZynSubDouble), &huge, &pointee, 1, 0, 0), 2);
  EXPECT_EQ(pointee, nullptr);
  EXPECT_EQ(ref->IsNull(&pointee), 1);
  // A null reference has no value to convert, so using it as a source fails with kind 1 and is not
  // read.
  EXPECT_EQ(B(ZynSubSignedShort)->ConvertFrom(ref.get(), &pointee, &back, 0, 0, 0), 1);
  EXPECT_EQ(ref->CanConvertFrom(ref.get(), 0), 1);
  EXPECT_EQ(ref->CanConvertFrom(B(ZynSubSignedShort), 0), 1);
}

TEST_F(StructTest, AReferenceToAStringFreesThroughBoth) {
  Held<ZynReference> ref(new ZynReference(ZuIntern("TextRef"), B(ZynIndexBString), nullptr));
  const char* text = "hi";
  // Two levels are owned here: the cell that holds the BSTR, and the BSTR itself.
  BSTR* pointee = nullptr;
  const int64_t before = SysLiveStringCount();
  ASSERT_EQ(ref->ConvertFrom(B(ZynIndexString), &text, &pointee, 0, 0, 0), 0);
  EXPECT_EQ(SysLiveStringCount(), before + 1);
  ref->FreeValue(&pointee, 0);
  EXPECT_EQ(pointee, nullptr);
  // The count sees only strings, so it proves that the BSTR was freed and not merely the cell
  // around it.
  EXPECT_EQ(SysLiveStringCount(), before);
}

TEST_F(StructTest, AliasesBehaveAsTheirTarget) {
  Held<ZynAlias> alias(new ZynAlias(ZuIntern("Count"), B(ZynSubSignedShort)));
  // An alias of an alias, used below as a source to show that both levels are followed to the
  // short.
  Held<ZynAlias> twice(new ZynAlias(ZuIntern("Tally"), alias.get()));
  // An alias gets no number of its own; it reports the index of its target.
  EXPECT_EQ(alias->RegistryIndex(), ZynSubSignedShort);
  EXPECT_EQ(alias->Size(), 2);
  EXPECT_TRUE(alias->HasTypeFlags(ZynTypeIndirect | ZynTypeFlat));
  struct Case {
    // 40000 is above 32767 and must fail with kind 2, while -32768 is the lowest short and must
    // still fit.
    int32_t value;
    int32_t kind;
  } cases[] = {{5, 0}, {40000, 2}, {-32768, 0}};
  for (const Case& c : cases) {
    int32_t value = c.value;
    int16_t direct = 0, viaAlias = 0, fromAlias = 0;
    const int32_t kind = B(ZynSubSignedShort)->ConvertFrom(B(ZynSubSignedLong), &value, &direct, 0, 0, 0);
    EXPECT_EQ(kind, c.kind);
    // The alias has to agree with its target in the error kind and, on the next line, in what is
    // left in the target value.
    EXPECT_EQ(alias->ConvertFrom(B(ZynSubSignedLong), &value, &viaAlias, 0, 0, 0), kind);
    EXPECT_EQ(viaAlias, direct);
    int16_t source = static_cast<int16_t>(direct);
    int32_t wide = 0, wideDirect = 0;
    // Runs the same conversion with and without the alias and compares the results, so no expected
    // number is written out here.
    EXPECT_EQ(B(ZynSubSignedLong)->ConvertFrom(twice.get(), &source, &wide, 0, 0, 0),
              B(ZynSubSignedLong)->ConvertFrom(B(ZynSubSignedShort), &source, &wideDirect, 0, 0, 0));
    EXPECT_EQ(wide, wideDirect);
    (void)fromAlias;
  }
  EXPECT_EQ(B(ZynSubSignedLong)->CanConvertFrom(twice.get(), 0),
            B(ZynSubSignedLong)->CanConvertFrom(B(ZynSubSignedShort), 0));
}

TEST_F(StructTest, PointersAndFunctionPointersCopyWithinOneIndex) {
  Held<ZynPointer> longs(new ZynPointer(ZuIntern("LongPtr"), B(ZynSubSignedLong)));
  Held<ZynPointer> alsoLongs(new ZynPointer(ZuIntern("LongPtr"), B(ZynSubSignedLong)));
  Held<ZynPointer> shorts(new ZynPointer(ZuIntern("ShortPtr"), B(ZynSubSignedShort)));
  int32_t x = 0;
  void* source = &x;
  void* target = nullptr;
  // The two pointer types are equal and so share an index, which is what allows the address to be
  // copied.
  EXPECT_EQ(longs->ConvertFrom(alsoLongs.get(), &source, &target, 0, 0, 0), 0);
  EXPECT_EQ(target, &x);
  target = nullptr;
  EXPECT_EQ(longs->ConvertFrom(shorts.get(), &source, &target, 0, 0, 0), 1);
  // A refused conversion leaves the target as it was.
  EXPECT_EQ(target, nullptr);
  // CanConvertFrom answers 0 even for the pair that ConvertFrom copied above, so it cannot be used
  // to predict a pointer copy.
  EXPECT_EQ(longs->CanConvertFrom(alsoLongs.get(), 0), 0);

  ZynType* generic = B(ZynIndexGenericFunctionPointer);
  EXPECT_EQ(generic->RegistryIndex(), 24);
  EXPECT_EQ(generic->CodeWord(), ZynCodeFunctionPointer);
  EXPECT_EQ(generic->Size(), static_cast<int32_t>(sizeof(void*)));
  EXPECT_TRUE(generic->IsFlat());
  Held<ZynClass> owner(new ZynClass(ZuIntern("Owner"), 0));
  // Has a name and an owner class of its own, so it does not share index 24 with the generic type
  // and is refused in both calls below.
  Held<ZynFunctionPtr> specific(new ZynFunctionPtr(ZuIntern("Callback"), owner.get()));
  EXPECT_EQ(generic->CanConvertFrom(generic, 0), 1);
  EXPECT_EQ(generic->CanConvertFrom(specific.get(), 0), 0);
  EXPECT_EQ(generic->CanConvertFrom(B(ZynSubSignedLong), 0), 0);
  // A lambda without captures converts to a plain function pointer, which gives a real address to
  // copy.
  void (*function)() = [] {};
  void* fn = reinterpret_cast<void*>(function);
  void* out = nullptr;
  EXPECT_EQ(generic->ConvertFrom(generic, &fn, &out, 0, 0, 0), 0);
  EXPECT_EQ(out, fn);
  EXPECT_EQ(generic->ConvertFrom(specific.get(), &fn, &out, 0, 0, 0), 1);
}

// A class whose instances count their holds, and which records the casts
// asked of it.
class CountedClass : public ZynClass {
public:
  // The base is kept as a bare pointer without a hold, so it must outlive the derived class. The
  // tests ensure this by declaring the base first.
  CountedClass(const char* name, uint16_t system, CountedClass* base = nullptr)
      : ZynClass(ZuIntern(name), 0), base_(base) {
    SetSystemId(system);
  }
  // Builds a new vector on each call; a class without a base returns an empty one.
  ZynVector Bases() override {
    ZynVector bases(false);
    if (base_) bases.Append(base_);
    return bases;
  }
  // The count is kept per class and ignores which instance is meant, so a test can see which class
  // was asked for the hold.
  void AcquireInstance(void*) override { ++holds; }
  int32_t ReleaseInstance(void*) override { return --holds; }
  void* Cast(ZynClass* source, void* instance, int32_t flag, intptr_t word) override {
    // Only notes that this class was asked; the base implementation still decides the result.
    ++casts;
    return ZynClass::Cast(source, instance, flag, word);
  }
  int holds = 0;
  int casts = 0;

private:
  CountedClass* base_;
};

TEST_F(StructTest, ObjectReferences) {
  // B and Remote both derive from A, and Other is unrelated. Remote's system id differs from the
  // rest in its high byte.
  Held<CountedClass> a(new CountedClass("A", 0x0101));
  Held<CountedClass> b(new CountedClass("B", 0x0102, a.get()));
  Held<CountedClass> other(new CountedClass("Other", 0x0103));
  Held<CountedClass> remote(new CountedClass("Remote", 0x0201, a.get()));
  ZynType* refA = a->Type();
  ZynType* refB = b->Type();
  ZynType* anyObject = B(ZynIndexObjectReference);
  EXPECT_EQ(refA->Code(), ZynTypeObjectRef);
  EXPECT_EQ(refA->Name(), a->Name());
  EXPECT_EQ(refA->SystemId(), 0x0101);
  // The reference type is made once and returned again on later calls.
  EXPECT_EQ(a->Type(), refA);
  EXPECT_EQ(anyObject->RegistryIndex(), 23);
  EXPECT_EQ(refA->Size(), static_cast<int32_t>(sizeof(void*)));

  // Related classes give -1 in both directions, unrelated ones 0. The general object reference
  // accepts any of these references, but does not convert back to a specific one.
  EXPECT_EQ(refA->CanConvertFrom(refB, 0), -1);
  EXPECT_EQ(refB->CanConvertFrom(refA, 0), -1);
  EXPECT_EQ(refA->CanConvertFrom(other->Type(), 0), 0);
  EXPECT_EQ(anyObject->CanConvertFrom(refB, 0), 1);
  EXPECT_EQ(refA->CanConvertFrom(anyObject, 0), 0);

  // A plain int stands in for an object; the test compares only its address.
  int instance = 0;
  void* source = &instance;
  void* target = nullptr;
  ASSERT_EQ(refA->ConvertFrom(refB, &source, &target, 0, 0, 0), 0);
  EXPECT_EQ(target, &instance);
  EXPECT_EQ(a->casts, 1);  // through the target class's cast
  // The converted reference counts as a hold, taken on the target class and given back by
  // FreeValue below.
  EXPECT_EQ(a->holds, 1);
  refA->FreeValue(&target, 0);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(a->holds, 0);
  EXPECT_EQ(refA->ConvertFrom(other->Type(), &source, &target, 0, 0, 0), 19);
  // Remote derives from A just as B does, yet with its system id the conversion fails with kind 4,
  // not with the 19 of an unrelated class.
  EXPECT_EQ(refA->ConvertFrom(remote->Type(), &source, &target, 0, 0, 0), 4);
  EXPECT_EQ(refA->ConvertFrom(anyObject, &source, &target, 0, 0, 0), 19);
  void* none = nullptr;
  target = &instance;
  // A null source succeeds and gives a null target. The 0 says that target holds nothing, so the
  // address put there is overwritten without a release.
  EXPECT_EQ(refA->ConvertFrom(refB, &none, &target, 0, 0, 0), 0);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(anyObject->ConvertFrom(refB, &source, &target, 0, 0, 0), 0);
  EXPECT_EQ(target, &instance);
}

TEST_F(StructTest, AClassAndItsReferenceTypeGoTogether) {
  // Declared before the class, because the destructor writes to it.
  std::vector<std::string> deleted;
  struct Recorded : ZynClass {
    explicit Recorded(std::vector<std::string>* log) : ZynClass(ZuIntern("Gone"), 0), log_(log) {}
    ~Recorded() override { log_->push_back("class"); }
    std::vector<std::string>* log_;
  };
  // A bare pointer with its own AddRef in place of Held, so that the test decides exactly when the
  // last hold goes.
  auto* cls = new Recorded(&deleted);
  cls->AddRef();
  ZynType* type = cls->Type();
  // The link count is 1 after Type returns, so the pointer comes without a hold for the caller and
  // must not be released.
  EXPECT_EQ(type->Links(), 1);
  // Drops the last hold, so neither cls nor type may be used from here on; only the log is read.
  cls->Release();
  // A single entry shows that the class was deleted, and deleted once.
  EXPECT_EQ(deleted, std::vector<std::string>{"class"});
}

}  // namespace
