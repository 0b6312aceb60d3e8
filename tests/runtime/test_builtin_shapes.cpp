/*
 * Pushes argument cells, runs Call on a built-in's slot and checks the returned error number, the
 * cells left over and what the routine received. ScopedBuiltIn installs the routine for one test:
 * many are lambdas that write their arguments to g_log, while Choose, Switch and New run the
 * runtime's own routines. Counted calls push their arguments from last to first, with the count
 * above them. A raising routine logs first and raises last, so one expected log serves both
 * outcomes.
 */
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/bibuiltin_items.h"
#include "interpreter/bievsupport.h"
#include "runtime/bichoice_builtins.h"
#include "symbols/biobjectref.h"
#include "symbols/bisym_objects.h"
#include "tests/interpreter/test_builtin_fixture.h"
#include "values/typecodes.h"

// The shapes with a count or a layout of their own, by-reference targets
// and the freeing of what an adapter allocates when its routine raises.

namespace {

// Differs from 51, the number expected for internal errors, so a raise by the routine cannot pass
// for one by the adapter.
constexpr int32_t kRaised = 52;
std::string g_log;
bool g_raise = false;

void RaiseWhenAsked() {
  if (g_raise) RaiseError(kRaised);
}

}  // namespace

class BuiltInShapeTest : public BuiltInDispatchTest {
protected:
  void SetUp() override {
    BuiltInDispatchTest::SetUp();
    // The globals outlive a test, so a log or a raise request left by an earlier one has to go.
    g_log.clear();
    g_raise = false;
  }
};

TEST_F(BuiltInShapeTest, InPlaceRoutinesReplaceTheTopVariantAndPopNothing) {
  ScopedBuiltIn<BuiltInSlot::UCase> routine([](VARIANT* value) {
    g_log = Describe(*value);
    ClearVariant(value);
    *value = Make(Str(u"ABC"));
  });
  // The Long lies under the argument as a marker: a depth of 2 afterwards shows that the call
  // neither popped the Variant nor pushed another.
  PushLong(1);
  PushVariant(Str(u"abc"));
  EXPECT_EQ(Call(BuiltInSlot::UCase), 0);
  EXPECT_EQ(Depth(), 2u);
  EXPECT_EQ(PopVariant(), "String \"ABC\"");
  EXPECT_EQ(g_log, "String \"abc\"");
}

TEST_F(BuiltInShapeTest, ByReferenceTargetsAreWrittenThroughTheirAddress) {
  // The target's address is the first parameter and lies on top, so the value is pushed before it.
  ScopedBuiltIn<BuiltInSlot::LSetString> setString(
      [](BiString* target, BiString value) { StoreString(target, value.text, value.length); });
  ScopedBuiltIn<BuiltInSlot::LSetVariant> setVariant([](VARIANT* target, VARIANT value) {
    ClearVariant(target);
    *target = value;
  });
  BiString text{SharedEmptyText(), 0, 0};
  PushText("new text");
  PushAddress(&text);
  EXPECT_EQ(Call(BuiltInSlot::LSetString), 0);
  EXPECT_EQ(StringText(text), "new text");
  FreeString(text.text, text.length);

  // Holds a String at first, so the routine has to clear it before 12 goes in; a Long needs no
  // freeing afterwards.
  VARIANT variant = Make(Str(u"old"));
  PushVariant(I4(12));
  PushAddress(&variant);
  EXPECT_EQ(Call(BuiltInSlot::LSetVariant), 0);
  EXPECT_TRUE(Matches(variant, I4(12))) << Describe(variant);
  EXPECT_EQ(Depth(), 0u);
}

TEST_F(BuiltInShapeTest, ChooseAndSwitchLeaveOnlyTheirResult) {
  ScopedBuiltIn<BuiltInSlot::Choose> choose(ZbiBuiltIn_Choose);
  ScopedBuiltIn<BuiltInSlot::Switch> choose2(ZbiBuiltIn_Switch);
  // The choices go in from last to first, so "a" is choice 1 and index 2 gives "b". The marker and
  // the result make the depth of 2.
  PushLong(1);
  PushVariant(Str(u"c"));
  PushVariant(Str(u"b"));
  PushVariant(Str(u"a"));
  PushInteger(2);  // index
  PushInteger(3);  // choices
  EXPECT_EQ(Call(BuiltInSlot::Choose), 0);
  EXPECT_EQ(Depth(), 2u);
  EXPECT_EQ(PopVariant(), "String \"b\"");

  // The marker is still there. The last pair goes in first and each value before its condition, so
  // the call meets False with "first", then True with "second".
  PushVariant(Str(u"second"));
  PushVariant(Bool(true));
  PushVariant(Str(u"first"));
  PushVariant(Bool(false));
  // The count is of cells, not of pairs: two pairs make 4.
  PushInteger(4);
  EXPECT_EQ(Call(BuiltInSlot::Switch), 0);
  EXPECT_EQ(Depth(), 2u);
  EXPECT_EQ(PopVariant(), "String \"second\"");
}

TEST_F(BuiltInShapeTest, CloseGetsNoneTheCellOrAnArrayInSourceOrder) {
  static int16_t* seenAddress;
  ScopedBuiltIn<BuiltInSlot::Close> routine([](int16_t count, int16_t* numbers) {
    seenAddress = numbers;
    g_log = std::to_string(count) + ":";
    for (int16_t i = 0; i < count; ++i) g_log += " " + std::to_string(numbers[i]);
    RaiseWhenAsked();
  });
  struct Case {
    std::vector<int16_t> numbers;
    bool raise;
    std::string expected;
  };
  const Case cases[] = {{{}, false, "0:"},
                        {{5}, false, "1: 5"},
                        {{1, 2, 3}, false, "3: 1 2 3"},
                        {{1, 2, 3}, true, "3: 1 2 3"}};
  for (const Case& c : cases) {
    // Nothing is claimed about the stack after a raise, so each pass starts again from the first
    // cell.
    top_ = cells_.data();
    g_raise = c.raise;
    // The index is tested before it is decremented, so an empty list pushes nothing. For 1 2 3 the
    // cells hold 3 2 1 from the bottom, and the routine must still see 1 2 3.
    for (size_t i = c.numbers.size(); i-- > 0;) PushInteger(c.numbers[i]);
    PushInteger(static_cast<int16_t>(c.numbers.size()));
    EXPECT_EQ(Call(BuiltInSlot::Close), c.raise ? kRaised : 0) << c.expected;
    EXPECT_EQ(g_log, c.expected);
    // No numbers give a null address and one number gives the address of its own cell, not of a
    // copy. For longer lists only the order is checked.
    if (c.numbers.size() <= 1) {
      EXPECT_EQ(seenAddress, c.numbers.empty() ? nullptr : &cells_[0].integer);
    }
    if (!c.raise) {
      EXPECT_EQ(Depth(), 0u) << c.expected;
    }
  }
}

TEST_F(BuiltInShapeTest, InputBoxFillsWhatTheCountLeavesOut) {
  ScopedBuiltIn<BuiltInSlot::InputBox_> routine(
      [](BiString prompt, BiString title, BiString text, int32_t x, int32_t y) {
        g_log.clear();
        for (BiString s : {prompt, title, text}) {
          // The star marks text that carries the temporary flag. Pushed arguments have it; the
          // empty texts filled in for absent ones do not.
          g_log += "[" + StringText(s) + ((s.length & BiStringTemporary) ? "*]" : "]");
          FreeTemporaryString(s.text, s.length);
        }
        g_log += " " + std::to_string(x) + " " + std::to_string(y);
        return TemporaryStringOf("answer");
      });
  struct Case {
    int16_t count;
    std::string expected;
  };
  const Case cases[] = {{1, "[p*][][] -1 -1"},
                        {2, "[p*][t*][] -1 -1"},
                        {3, "[p*][t*][d*] -1 -1"},
                        {5, "[p*][t*][d*] 10 20"}};
  for (const Case& c : cases) {
    top_ = cells_.data();
    PushLong(1);
    // y lies deeper than x, so pushing 20 and then 10 arrives as x 10 and y 20.
    if (c.count == 5) {
      PushLong(20);
      PushLong(10);
    }
    if (c.count >= 3) PushText("d");
    if (c.count >= 2) PushText("t");
    PushText("p");
    PushInteger(c.count);
    EXPECT_EQ(Call(BuiltInSlot::InputBox_), 0) << c.count;
    EXPECT_EQ(g_log, c.expected);
    EXPECT_EQ(Depth(), 2u) << c.count;
    EXPECT_EQ(PopText(), "answer");
  }
}

TEST_F(BuiltInShapeTest, InputBoxWithACountOfFourIsAnInternalError) {
  ScopedBuiltIn<BuiltInSlot::InputBox_> routine(
      [](BiString, BiString, BiString, int32_t, int32_t) -> BiString {
        ADD_FAILURE() << "called";
        return {};
      });
  // 4 would give x without y, while 0 and 6 lie outside the range of counts. The count has to be
  // rejected before the routine is reached.
  for (int16_t count : {0, 4, 6}) {
    top_ = cells_.data();
    for (int i = 0; i < 5; ++i) PushLong(0);
    PushInteger(count);
    EXPECT_EQ(Call(BuiltInSlot::InputBox_), 51) << count;
  }
}

namespace {

// Gives the number of items, then the type code and size of each: a single Integer is "1: {4 2}".
std::string DescribeItems(RecordItemList* list) {
  std::string text = std::to_string(list->count) + ":";
  for (int32_t i = 0; i < list->count; ++i) {
    const RecordItem& item = list->Items()[i];
    text += " {" + std::to_string(item.typeCode) + " " + std::to_string(item.size) + "}";
  }
  return text;
}

void* g_firstAddress;

// Everything to be checked is copied out here, because the list does not outlive the call.
void RecordRoutine(int16_t fileNumber, int32_t position, int32_t positioned, void* items) {
  auto* list = static_cast<RecordItemList*>(items);
  g_firstAddress = list->count ? list->Items()[0].address : nullptr;
  g_log = std::to_string(fileNumber) + " " + std::to_string(position) + " " +
          std::to_string(positioned) + " " + DescribeItems(list);
  RaiseWhenAsked();
}

}  // namespace

// Builds a user type with an Integer at offset 0 and a Double at offset 8, which makes 16 bytes
// with a gap of 6 after the Integer. The fixture owns the symbols and frees them in TearDown.
class BuiltInRecordTest : public BuiltInShapeTest {
protected:
  void SetUp() override {
    BuiltInShapeTest::SetUp();
    type_ = NewSymbol("Pair", kSymbolType);
    type_->typeCode = kTypeUserType;
    AddMember(kTypeInteger, 2, 0);
    AddMember(kTypeDouble, 8, 8);
  }
  void TearDown() override {
    // The type joins its members so that one loop frees all the symbols, each name before the
    // symbol that points to it.
    members_.push_back(type_);
    for (BiSymbol* symbol : members_) {
      ZuFree(symbol->name);
      ZuFree(symbol);
    }
    BuiltInShapeTest::TearDown();
  }

  // The first member hangs from the type, each later one from its predecessor's sibling. The link
  // is chosen by whether members_ is empty, so it must be set before push_back.
  void AddMember(int32_t typeCode, int32_t size, intptr_t offset) {
    BiSymbol* member = NewSymbol("m", kSymbolTypeMember);
    member->typeCode = typeCode;
    member->size = size;
    member->kindWords.typeMember.offset = offset;
    (members_.empty() ? type_->kindWords.type.typeMembers : members_.back()->sibling) = member;
    members_.push_back(member);
  }

  // File number 3, record 9 given, then the TypeCode, value and size cells.
  void PushRecordCall(int16_t typeCode, const ValueCell& value, int32_t size) {
    PushLong(size);
    Push() = value;
    PushInteger(typeCode);
    // The 1 arrives as positioned and the 9 as position.
    PushLong(1);
    PushLong(9);
    PushInteger(3);
  }

  BiSymbol* type_ = nullptr;
  std::vector<BiSymbol*> members_;
};

TEST_F(BuiltInRecordTest, OneValueIsAListOfOneItem) {
  ScopedBuiltIn<BuiltInSlot::Get> routine(RecordRoutine);
  int16_t value = 0;
  ValueCell cell{};
  cell.address = &value;
  PushRecordCall(kTypeInteger, cell, 2);
  EXPECT_EQ(Call(BuiltInSlot::Get), 0);
  EXPECT_EQ(g_log, "3 9 1 1: {4 2}");
  // The item points at the variable itself, so what the routine stores there reaches the caller.
  EXPECT_EQ(g_firstAddress, &value);
  EXPECT_EQ(Depth(), 0u);
}

TEST_F(BuiltInRecordTest, AUserTypeIsTheListOfItsMembersFreedAfterTheCallOrARaise) {
  ScopedBuiltIn<BuiltInSlot::Put> routine(RecordRoutine);
  alignas(8) unsigned char block[16] = {};
  ValueCell cell{};
  // The cell of a user type carries both the data's address and the type symbol, so its bytes are
  // copied over a zeroed ValueCell.
  UserTypeCell record{block, type_};
  std::memcpy(&cell, &record, sizeof record);
  for (bool raise : {false, true}) {
    top_ = cells_.data();
    g_raise = raise;
    PushRecordCall(kTypeUserType, cell, 16);
    EXPECT_EQ(Call(BuiltInSlot::Put), raise ? kRaised : 0);
    EXPECT_EQ(g_log, "3 9 1 2: {4 2} {8 8}");
    EXPECT_EQ(g_firstAddress, block);
  }
}

TEST_F(BuiltInRecordTest, AnArrayDescriptorIsNeverRecordData) {
  ScopedBuiltIn<BuiltInSlot::Get> routine(RecordRoutine);
  ArrayDescriptor descriptor{};
  ValueCell cell{};
  cell.address = &descriptor;
  PushRecordCall(kTypeArray, cell, 40);
  EXPECT_EQ(Call(BuiltInSlot::Get), 51);
  // SetUp emptied the log, so an empty one shows that the routine was not reached.
  EXPECT_EQ(g_log, "");
}

TEST_F(BuiltInShapeTest, WriteListsEachItemWithItsCellsFreedAfterTheCallOrARaise) {
  static ValueCell* seenValues[3];
  ScopedBuiltIn<BuiltInSlot::Write> routine([](int16_t fileNumber, int16_t count, void* list) {
    auto* items = static_cast<WriteItem*>(list);
    g_log = std::to_string(fileNumber) + " " + std::to_string(count) + ":";
    for (int16_t i = 0; i < count; ++i) {
      g_log += " " + std::to_string(items[i].typeCode->integer);
      if (items[i].length) g_log += "/" + std::to_string(items[i].length->integer);
      seenValues[i] = items[i].value;
    }
    RaiseWhenAsked();
  });
  for (bool raise : {false, true}) {
    top_ = cells_.data();
    g_raise = raise;
    // Each type code lies above its value, and above the length if there is one. The list is read
    // from the top down, so the Integer pushed last becomes the first item.
    PushLong(13);  // a String item's value
    PushInteger(kTypeString);
    PushLong(14);  // a fixed-length String: its value, length 10, TypeCode
    PushInteger(10);
    PushInteger(kTypeFixedString);
    PushLong(4);  // an Integer item
    PushInteger(kTypeInteger);
    // Seven cells make three items, 2 + 3 + 2, and the routine gets the 3.
    PushInteger(7);  // cells of the list
    PushInteger(2);  // file number
    EXPECT_EQ(Call(BuiltInSlot::Write), raise ? kRaised : 0);
    // These are type codes, not values; the values pushed above merely equal their codes.
    EXPECT_EQ(g_log, "2 3: 4 14/10 13");
    EXPECT_EQ(seenValues[0], &cells_[5]);
    EXPECT_EQ(seenValues[1], &cells_[2]);
    EXPECT_EQ(seenValues[2], &cells_[0]);
    if (!raise) {
      EXPECT_EQ(Depth(), 0u);
    }
  }
}

TEST_F(BuiltInShapeTest, AWriteListThatEndsInsideAnItemIsAnInternalError) {
  ScopedBuiltIn<BuiltInSlot::Write> routine([](int16_t, int16_t, void*) { ADD_FAILURE(); });
  // A fixed-length String needs three cells, but the count of 2 covers only its type code and
  // length.
  PushInteger(10);
  PushInteger(kTypeFixedString);
  PushInteger(2);
  PushInteger(1);
  EXPECT_EQ(Call(BuiltInSlot::Write), 51);
}

TEST_F(BuiltInShapeTest, EventBindingsTakeTheSymbolOperandAndEndTheObjectsUse) {
  static ObjectRef* seenObject;
  static BiSymbol* seenSymbol;
  // The two routines take the object and the symbol in opposite orders, although the cells are
  // pushed alike for both slots.
  ScopedBuiltIn<BuiltInSlot::BindEvents> bindAll([](ObjectRef* object, BiString name, BiSymbol* symbol) {
    seenObject = object;
    seenSymbol = symbol;
    g_log = StringText(name);
    FreeTemporaryString(name.text, name.length);
  });
  ScopedBuiltIn<BuiltInSlot::BindEvent> bindOne([](BiSymbol* symbol, BiString name, ObjectRef* object) {
    seenObject = object;
    seenSymbol = symbol;
    g_log = StringText(name);
    FreeTemporaryString(name.text, name.length);
  });
  BiSymbol* handler = NewSymbol("handler", kSymbolProcedure);
  const int32_t number = SymbolObjectNumber(handler);
  ObjectRef object{};
  constexpr uint32_t kFlags = ~ObjectRefUseMask;  // flags stay as they are
  // Two uses, one for each pass of the loop; at the end no use is left and the flag bits are
  // unchanged.
  object.count = kFlags | 2;
  for (BuiltInSlot slot : {BuiltInSlot::BindEvents, BuiltInSlot::BindEvent}) {
    seenObject = nullptr;
    seenSymbol = nullptr;
    Push().object = &object;
    PushText("Click");
    EXPECT_EQ(Call(slot, {number}), 0);
    EXPECT_EQ(g_log, "Click");
    EXPECT_EQ(seenObject, &object);
    EXPECT_EQ(seenSymbol, handler);
    EXPECT_EQ(Depth(), 0u);
  }
  EXPECT_EQ(object.count, kFlags);
  ClearObject(number);
  ZuFree(handler->name);
  ZuFree(handler);
}

TEST_F(BuiltInShapeTest, NewBindsANewReferenceOrRebindsTheOneTheVariableHolds) {
  ScopedBuiltIn<BuiltInSlot::New> routine(ZbiBuiltIn_AllocZeroed);
  BiSymbol* classSymbol = NewSymbol("C", kSymbolType);
  classSymbol->typeCode = kTypeObject;
  const int32_t number = SymbolObjectNumber(classSymbol);

  // An empty variable lies under the instance size of 16; its cell is the one that remains and
  // receives the reference.
  Push().object = nullptr;
  PushLong(16);
  EXPECT_EQ(Call(BuiltInSlot::New, {number}), 0);
  ASSERT_EQ(Depth(), 1u);
  ObjectRef* made = Below(1).object;
  ASSERT_NE(made, nullptr);
  const uintptr_t first = made->handle;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(made->classDeclaration, classSymbol);
  EXPECT_EQ(ObjectRefUses(made), 1u);
  EXPECT_NE(made->count & ObjectRefOwnsInstance, 0u);

  // Only the size is pushed, as the cell below still holds the reference from the first call.
  PushLong(16);
  EXPECT_EQ(Call(BuiltInSlot::New, {number}), 0);
  ASSERT_EQ(Depth(), 1u);
  EXPECT_EQ(Below(1).object, made);
  // The first instance is still allocated, so the second must have another address.
  EXPECT_NE(made->handle, first);
  EXPECT_EQ(ObjectRefUses(made), 1u);

  // Rebinding leaves the first instance alone, so both are freed here.
  ZuFree(reinterpret_cast<void*>(first));
  ZuFree(reinterpret_cast<void*>(made->handle));
  ReleaseObjectRef(made, false);
  FreeObjectRefFreeList();
  ClearObject(number);
  ZuFree(classSymbol->name);
  ZuFree(classSymbol);
}
