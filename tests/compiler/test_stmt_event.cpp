/*
 * Builds On Event statements against a small class with one event and checks which of three forms
 * of call results. An event of the program goes to one built-in routine, an external event of an
 * external class to another, and an external event of a class that isn't external to the event's
 * own binding procedure. The flags on the class and the event symbol decide the form, so tests
 * change those flags before building the statement.
 */
#include "test_stmt_fixture.h"

#include <cstring>

#include "symbols/builtin_slots.h"

// On Event: binding a handler to an object's event, and removing it.

namespace {

// The text of the first String constant in the tree, "" when none.
std::string FirstText(const ParseNode* node) {
  // Searches depth first from child 0 and passes over empty String constants, since an empty
  // result counts as nothing found. The mask drops the top bit of the stored length, so 0x80000005
  // is read as 5 characters.
  if (!node) return "";
  if (node->kind == ConstantKind(kTypeString))
    return std::string(node->value.string.text, node->value.string.length & 0x7FFFFFFF);
  for (uint32_t i = 0; i < node->childCount; ++i) {
    std::string text = FirstText(node->children[i]);
    if (!text.empty()) return text;
  }
  return "";
}

class OnEventTest : public StatementTest {
protected:
  // The event is entered as a property symbol in the class's events list, and the flag is what
  // marks it as an event.
  void SetUp() override {
    StatementTest::SetUp();
    button_ = Class("Button");
    click_ = Member(button_->kindWords.type.events, "Click", kSymbolProperty, button_);
    click_->flags |= kFlagEventOrParameterList;
    click_->typeCode = kTypeNone;
    handler_ = Procedure("OnClick");
    Begin("P");
    object_ = Variable("b", kTypeObject, button_);
  }

  ParseNode* OnEvent(const char* event, const char* object, ParseNode* index, const char* handler) {
    return BuildOnEvent(Name(event), Name(object), index, handler ? Name(handler) : nullptr);
  }

  BiSymbol* button_ = nullptr;
  BiSymbol* click_ = nullptr;
  BiSymbol* handler_ = nullptr;
  BiSymbol* object_ = nullptr;
};

// The handler travels as the call's symbol and not as an argument, so a statement without a
// handler yields the same call with a null symbol.
TEST_F(OnEventTest, AnEventOfTheProgramIsBoundByTheBindingRoutine) {
  ParseNode* bind = OnEvent("Click", "b", nullptr, "OnClick");
  EXPECT_EQ(GetCallRoutine(bind).slot, static_cast<int32_t>(BuiltInSlot::BindEvent));
  EXPECT_EQ(bind->symbol, handler_);
  EXPECT_EQ(bind->type, kTypeNone);
  EXPECT_EQ(Shape(bind), "builtin-(varO,const$)");
  EXPECT_EQ(FirstText(bind), "Click");
  EXPECT_EQ(OnEvent("Click", "b", nullptr, nullptr)->symbol, nullptr);
}

TEST_F(OnEventTest, ARegistryEventIsBoundThroughTheBroker) {
  button_->flags |= kFlagExternal;
  click_->flags |= kFlagExternal;
  ParseNode* bind = OnEvent("click", "b", nullptr, "OnClick");
  EXPECT_EQ(GetCallRoutine(bind).slot, static_cast<int32_t>(BuiltInSlot::BindEvents));
  EXPECT_EQ(FirstText(bind), "click");
}

TEST_F(OnEventTest, AnExternalEventGetsTheHandlersAddressAndName) {
  click_->flags |= kFlagExternal;
  // The binding procedure belongs to the event, not to the method list.
  BiSymbol* binder = Method(button_, "BindClick", kTypeNone);
  button_->kindWords.type.methods = nullptr;
  Parameter(binder, "handler", kTypeAddress, false);
  Parameter(binder, "name", kTypeString, false);
  // The statement takes its procedure from this accessor, and the String argument then joins
  // handler and event names as %OnClick$Click.
  click_->kindWords.property.letAccessor = binder;
  ParseNode* call = OnEvent("Click", "b", nullptr, "OnClick");
  EXPECT_EQ(call->symbol, binder);
  EXPECT_EQ(FirstText(call), "%OnClick$Click");
}

// The index has to match the variable: one on a plain object gives -211, and so does an array
// without one. An unknown event gives -252, an unknown handler -217.
TEST_F(OnEventTest, RefusedNamesAndShapes) {
  BiSymbol* number = Variable("n", kTypeInteger);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(ErrorOf([&] { OnEvent("Click", "n", nullptr, "OnClick"); }), -211);
  EXPECT_EQ(ErrorOf([&] { OnEvent("Click", "b", Int(1), "OnClick"); }), -211);
  BiSymbol* buttons = Variable("bs", kTypeArray, button_);
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(ErrorOf([&] { OnEvent("Click", "bs", nullptr, "OnClick"); }), -211);
  EXPECT_EQ(ErrorOf([&] { OnEvent("Press", "b", nullptr, "OnClick"); }), -252);
  EXPECT_EQ(ErrorOf([&] { OnEvent("Click", "b", nullptr, "Missing"); }), -217);
}

}  // namespace
