/*
 * Follows a raised event from its name and argument cells to the pointers its handler receives,
 * and on to the handler's run. One fixture builds a class, its events and its handlers by hand,
 * and inspects the EventArguments that the build functions fill. Those arguments do work when they
 * are destroyed, such as writing by-reference text back to the caller, so many tests keep them in
 * a block and check the outcome after it. The other fixture compiles real classes and watches
 * their destructors run through the "Delete" event. Both gather errors in one shared list, which
 * SetUp clears.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/zievent.h"
#include "foundation/zualloc.h"
#include "foundation/zustrutil.h"
#include "interpreter/bievobject.h"
#include "symbols/biobjectref.h"
#include "tests/symbols/symtab_fixture.h"
#include "values/bivariant.h"
#include "thread_fixture.h"

namespace {

// Holds its own copy of the message, because the hook frees the text it was given as soon as it
// has been recorded.
struct ReportedError {
  int32_t number;
  std::string text;
};

// The error hooks capture nothing, so they reach the list through this function. It lasts for the
// whole process, and a test that reports more than once clears it between cases.
std::vector<ReportedError>& Reported() {
  static std::vector<ReportedError> reported;
  return reported;
}

// Numbers alone let a test compare how many errors came, and in which order, in one check.
std::vector<int32_t> ReportedNumbers() {
  std::vector<int32_t> numbers;
  for (const ReportedError& e : Reported()) numbers.push_back(e.number);
  return numbers;
}

BiSymbol* Parameter(const char* name, int32_t typeCode, uint32_t flags = 0) {
  BiSymbol* parameter = NewSymbol(name, kSymbolVariable);
  parameter->typeCode = typeCode;
  parameter->flags = flags;
  parameter->storageClass = kStorageFrame;
  return parameter;
}

// Chains the parameters, first to last, onto the procedure.
void SetParameters(BiSymbol* procedure, std::initializer_list<BiSymbol*> parameters) {
  // link is the place where the next parameter has to be stored: first the procedure's list head,
  // then each parameter's sibling. The first one therefore needs no special case, and an empty
  // list leaves the head as it was and gives a count of 0.
  BiSymbol** link = &procedure->kindWords.procedure.parameters;
  for (BiSymbol* parameter : parameters) {
    *link = parameter;
    link = &parameter->sibling;
  }
  procedure->kindWords.procedure.parameterCount = static_cast<intptr_t>(parameters.size());
}

}  // namespace

// A module "Main" whose variable "Holder" holds an object of the class
// "Button" of the same module; the class raises "Change" (Long by value, _CString by
// reference, Double by value, Integer by reference) and "Click" (no
// arguments). Handlers are Subs of the module with a hidden "Me" first.
// Errors reach the test through the error hook.
class EventDispatchTest : public SymbolTablesTest {
protected:
  void SetUp() override {
    SymbolTablesTest::SetUp();
    // The services are copied, changed and set as a whole, so the entries not named here stay as
    // the base fixture left them.
    ZuEngineServices services = ZuGetEngineServices();
    // The hook owns the text it receives and frees it after copying. A null text is recorded as an
    // empty string.
    services.errorHook = [](ZiDecl*, int32_t number, char* text, uint16_t, uint16_t, uint16_t) {
      Reported().push_back({number, text ? text : ""});
      ZuFree(text);
    };
    services.innermostFrameBorrowed = [] { return true; };  // no message box
    ZuSetEngineServices(services);
    Reported().clear();

    module_ = EnterModule("Main");
    button_ = NewSymbol("Button", kSymbolType);
    button_->typeCode = kTypeObject;
    // The holder and the handlers are looked for in the module of the object's class, so the class
    // must name it.
    button_->module = module_;  // the class of the module, where its handlers are
    change_ = Event("Change", {Parameter("Value", kTypeLong),
                               Parameter("Text", kTypeCString, kFlagByRef),
                               Parameter("Amount", kTypeDouble),
                               Parameter("Count", kTypeInteger, kFlagByRef)});
    click_ = Event("Click", {});

    holder_ = Declare("Holder", kSymbolVariable, kStorageModule);
    holder_->typeCode = kTypeObject;
    holder_->typeSymbol = button_;
    // The variable's storage is a member of the fixture. Tests change what the variable holds by
    // writing to slot_, without touching the symbol.
    holder_->kindWords.variable.storage = &slot_;
    object_.handle = 0x5000;
    object_.classDeclaration = button_;
    slot_ = &object_;
  }

  void TearDown() override {
    // The storage is not the symbol tables' to release, so it is detached before the base fixture
    // takes them down.
    holder_->kindWords.variable.storage = nullptr;
    EXPECT_EQ(SymbolScopeState().currentScope, module_) << "scope put back";
    SymbolTablesTest::TearDown();
  }

  BiSymbol* Event(const char* name, std::initializer_list<BiSymbol*> parameters) {
    BiSymbol* event = NewSymbol(name, kSymbolProcedure);
    event->flags = kFlagEventOrParameterList;
    event->typeCode = kTypeNone;
    event->parent = button_;
    SetParameters(event, parameters);
    // New events go to the front of the class's list, so the order in that list is the reverse of
    // the order of creation.
    event->sibling = button_->kindWords.type.events;
    button_->kindWords.type.events = event;
    return event;
  }

  // A Sub of the module with a hidden "Me" and then the parameters.
  BiSymbol* Handler(const char* name, std::initializer_list<BiSymbol*> parameters,
                    int32_t typeCode = kTypeNone) {
    BiSymbol* handler = Declare(name, kSymbolProcedure, kStorageModule);
    handler->typeCode = typeCode;
    handler->flags |= kFlagDefined;
    handler->line = 12;
    // The hidden "Me" takes position 0, so the event's argument i is the handler's parameter i +
    // 1, and the parameter count includes "Me".
    std::vector<BiSymbol*> all{Parameter("Me", kTypeObject, kFlagMe | kFlagHidden)};
    all.insert(all.end(), parameters);
    BiSymbol** link = &handler->kindWords.procedure.parameters;
    for (BiSymbol* parameter : all) {
      *link = parameter;
      link = &parameter->sibling;
    }
    handler->kindWords.procedure.parameterCount = static_cast<intptr_t>(all.size());
    return handler;
  }

  // Fits the event "Change" in number and order. The text is a CString in the event and a String
  // here, so it is the one argument that must be converted.
  BiSymbol* ChangeHandler() {
    return Handler("Holder_Change", {Parameter("Value", kTypeLong),
                                     Parameter("Text", kTypeString, kFlagByRef),
                                     Parameter("Amount", kTypeDouble),
                                     Parameter("Count", kTypeInteger, kFlagByRef)});
  }

  BiSymbol* module_ = nullptr;
  BiSymbol* button_ = nullptr;
  BiSymbol* change_ = nullptr;
  BiSymbol* click_ = nullptr;
  BiSymbol* holder_ = nullptr;
  ObjectRef object_{};
  ObjectRef* slot_ = nullptr;
};

TEST_F(EventDispatchTest, ArgumentsComeFromTheCellsInEventOrder) {
  BiSymbol* handler = ChangeHandler();
  // The caller's text is on the heap because the slot is given another heap text later, and each
  // of them is freed with ZuFree.
  char* callerText = ZuStrDup("before");
  int16_t count = 3;
  ValueCell cells[4]{};
  // A by-value argument lies in the cell itself, in the member for its type; a by-reference one is
  // the address of the caller's variable. Cells 0 to 3 become pointers 1 to 4.
  cells[0].longValue = 42;
  cells[1].address = &callerText;
  cells[2].doubleValue = 2.5;
  cells[3].address = &count;
  {
    EventArguments built;
    ASSERT_EQ(BuildDispatchArguments(&object_, "%Change", cells, built), 0);
    EXPECT_EQ(built.Handler(), handler);
    // The count is 4 although the pointers run from 0 to 4, with "Me" at 0.
    EXPECT_EQ(built.Count(), 4);
    EXPECT_EQ(SymbolScopeState().currentScope, module_);
    void** pointers = built.Pointers();
    // "Me" is read from a cell holding the record; the handler's frame
    // takes its own use of the object for the call.
    EXPECT_EQ(*static_cast<ObjectRef**>(pointers[0]), &object_);
    EXPECT_EQ(ObjectRefUses(&object_), 0u);
    EXPECT_EQ(*static_cast<int32_t*>(pointers[1]), 42);
    EXPECT_EQ(*static_cast<double*>(pointers[3]), 2.5);
    EXPECT_EQ(pointers[4], &count);  // by reference: the caller's variable
    // The text goes as an owned String cell, reached through its slot.
    auto* text = *static_cast<BiString**>(pointers[2]);
    EXPECT_STREQ(text->text, "before");
    // The length word holds the six characters of "before" together with the bit that marks the
    // text as a temporary.
    EXPECT_EQ(text->length, 6u | BiStringTemporary);
    // Write-back slots are numbered like the pointers, so the text, cell 1, is at 2.
    EXPECT_EQ(built.WriteBack(2), &callerText);
    // The handler replaces the text; the caller's slot receives it in
    // place of its own.
    ZuFree(callerText);
    // The test plays the handler here: it releases the old text and puts a new one in the cell.
    // The caller's original was freed just before, since the slot is about to be overwritten.
    ZuFree(text->text);
    text->text = ZuStrDup("after");
  }
  // The new text arrived when the arguments were destroyed at the end of the block. It now belongs
  // to the caller, who frees it below.
  EXPECT_STREQ(callerText, "after");
  EXPECT_TRUE(Reported().empty());
  ZuFree(callerText);
}

TEST_F(EventDispatchTest, ByValueTextIsACopy) {
  BiSymbol* event = Event("Say", {Parameter("Words", kTypeCString)});
  Handler("Holder_Say", {Parameter("Words", kTypeString)});
  char words[] = "hello";
  ValueCell cell{};
  cell.cString = words;
  EventArguments built;
  ASSERT_EQ(BuildDispatchArguments(&object_, "%Say", {&cell, 1}, built), 0);
  // For a by-value text the pointer leads straight to the string cell, while a by-reference one
  // goes through a slot first.
  auto* text = static_cast<BiString*>(built.Pointers()[1]);
  EXPECT_STREQ(text->text, "hello");
  EXPECT_NE(text->text, words);
  // There is no caller's variable behind a by-value argument, so there is nowhere to write back
  // to.
  EXPECT_EQ(built.WriteBack(1), nullptr);
  ZuFree(text->text);  // the handler owns the temporary
  EXPECT_EQ(event->kind, kSymbolProcedure);
}

TEST_F(EventDispatchTest, ArgumentCountMustMatchTheEvent) {
  ChangeHandler();
  ValueCell cells[4]{};
  int16_t count = 0;
  char* text = nullptr;
  // The by-reference cells get real addresses, so that nothing but the number of cells can cause
  // the refusal.
  cells[1].address = &text;
  cells[3].address = &count;
  // None and three are both too few for the four parameters of "Change"; the five cells after the
  // loop are too many. A wrong number is refused in either direction.
  for (size_t n : {size_t{0}, size_t{3}}) {
    Reported().clear();
    EventArguments built;
    EXPECT_EQ(BuildDispatchArguments(&object_, "%Change", {cells, n}, built), -1) << n;
    EXPECT_EQ(ReportedNumbers(), std::vector<int32_t>{450}) << n;
  }
  ValueCell five[5]{};
  EventArguments built;
  EXPECT_EQ(BuildDispatchArguments(&object_, "%Change", five, built), -1);
}

namespace {

// A handler signature that does not suit the event "Change", with the error number it should
// bring.
struct HandlerMismatch {
  const char* what;
  std::vector<int32_t> types;  // handler parameters after "Me"
  int32_t resultType;
  int32_t message;
};

}  // namespace

TEST_F(EventDispatchTest, HandlerMustFitTheEvent) {
  // The event passes Long, CString, Double and Integer. The first two rows have three and five
  // parameters, the third takes a Single where the Double goes, and the last fits in its
  // parameters but returns a value.
  const HandlerMismatch cases[] = {
      {"too few", {kTypeLong, kTypeString, kTypeDouble}, kTypeNone, -285},
      {"too many", {kTypeLong, kTypeString, kTypeDouble, kTypeInteger, kTypeLong}, kTypeNone, -285},
      {"wrong type", {kTypeLong, kTypeString, kTypeSingle, kTypeInteger}, kTypeNone, -284},
      {"a Function", {kTypeLong, kTypeString, kTypeDouble, kTypeInteger}, kTypeLong, -286},
  };
  int serial = 0;
  for (const HandlerMismatch& c : cases) {
    // Each case gets a holder and handler of its own name.
    const std::string holderName = "Holder" + std::to_string(++serial);
    BiSymbol* holder = Declare(holderName.c_str(), kSymbolVariable, kStorageModule);
    holder->typeCode = kTypeObject;
    ObjectRef object{};
    // Every case has an object with a handle of its own, 0x6001 to 0x6004, and a holder of its
    // own, so no case can find the handler of another.
    object.handle = 0x6000 + serial;
    object.classDeclaration = button_;
    ObjectRef* slot = &object;
    holder->kindWords.variable.storage = &slot;
    std::vector<BiSymbol*> parameters;
    for (int32_t type : c.types) parameters.push_back(Parameter("P", type));
    BiSymbol* handler = Handler((holderName + "_Change").c_str(), {}, c.resultType);
    // Handler takes a fixed list, while the parameters here vary by row. It is therefore called
    // with none, which leaves only "Me", and the rest are chained on behind that.
    BiSymbol** link = &handler->kindWords.procedure.parameters->sibling;
    for (BiSymbol* parameter : parameters) {
      *link = parameter;
      link = &parameter->sibling;
    }
    // One more than the row lists, for "Me".
    handler->kindWords.procedure.parameterCount = static_cast<intptr_t>(parameters.size() + 1);

    char* text = nullptr;
    int16_t count = 0;
    ValueCell cells[4]{};
    cells[1].address = &text;
    cells[3].address = &count;
    Reported().clear();
    {
      // The arguments are gone before text is freed below, because they may still refer to that
      // slot while they exist.
      EventArguments built;
      EXPECT_EQ(BuildDispatchArguments(&object, "%Change", cells, built), -1) << c.what;
    }
    EXPECT_EQ(ReportedNumbers(), std::vector<int32_t>{c.message}) << c.what;
    // slot lives only for this round of the loop, so the variable must let go of it before the
    // round ends.
    holder->kindWords.variable.storage = nullptr;
    ZuFree(text);
  }
  // The last case ran with serial 4, and its message must name the handler at fault.
  EXPECT_NE(Reported().back().text.find("Holder4_Change"), std::string::npos);
}

TEST_F(EventDispatchTest, MissingHolderHandlerOrEventRunsNothing) {
  // An array cannot have zero elements, so one cell is declared and a length of 0 is passed.
  ValueCell none[1]{};
  EXPECT_EQ(DispatchEvent(&object_, "%Click", {none, 0}), -1);  // no handler
  EXPECT_EQ(DispatchEvent(&object_, "Click", {none, 0}), -1);   // holder is no form variable
  // Once this handler exists, the calls that follow fail for their own reasons and not for want of
  // a handler.
  Handler("Holder_Click", {});
  EXPECT_EQ(DispatchEvent(&object_, "%Missing", {none, 0}), -1);  // no event
  ObjectRef stranger{};
  // Same class and a different handle, but no variable holds this object, so there is no holder
  // name to build a handler name from.
  stranger.handle = 0x7000;
  stranger.classDeclaration = button_;
  EXPECT_EQ(DispatchEvent(&stranger, "%Click", {none, 0}), -1);  // nobody holds it
  EXPECT_EQ(DispatchEvent(nullptr, "%Click", {none, 0}), -1);
  // None of these is an error to the program: the caller sees -1 and nothing is reported.
  EXPECT_TRUE(Reported().empty());
  // Found, it runs (this one has no code, so nothing happens).
  EXPECT_EQ(DispatchEvent(&object_, "%Click", {none, 0}), 0);
  EXPECT_EQ(SymbolScopeState().currentScope, module_);
}

TEST_F(EventDispatchTest, FormEventsNameTheFormAndLoadMarksItLoaded) {
  // Class and variable are both marked as belonging to a form. The event name then comes without
  // "%", and the handler is "Form_Load", not "Holder_Load".
  button_->classFlags |= kClassForm;
  holder_->flags |= kFlagAutoFormVariable;
  BiSymbol* load = Event("Load", {});
  BiSymbol* handler = Handler("Form_Load", {});
  object_.count |= 1u << 29;
  EventArguments built;
  ASSERT_EQ(BuildDispatchArguments(&object_, "Load", {}, built), 0);
  EXPECT_EQ(built.Handler(), handler);
  // Building the arguments for "Load" is enough to set bit 28 and clear bit 29; the handler has
  // not run at this point.
  EXPECT_NE(object_.count & (1u << 28), 0u);
  EXPECT_EQ(object_.count & (1u << 29), 0u);
  EXPECT_EQ(load->kind, kSymbolProcedure);
}

TEST_F(EventDispatchTest, DollarNamesTheHandler) {
  BiSymbol* handler = Handler("OnAnyClick", {});
  EventArguments built;
  // The part between "%" and "$" is the handler's full name and the part after it is the event.
  // The holder's name plays no role in the search.
  ASSERT_EQ(BuildDispatchArguments(&object_, "%OnAnyClick$Click", {}, built), 0);
  EXPECT_EQ(built.Handler(), handler);
}

TEST_F(EventDispatchTest, BracketedHolderNameIsUnbracketed) {
  // The usual holder lets go of the object first, so that the bracketed variable is the only one
  // holding it and its name must be the one used.
  holder_->kindWords.variable.storage = nullptr;
  BiSymbol* holder = Declare("[Sheet 1]", kSymbolVariable, kStorageModule);
  holder->typeCode = kTypeObject;
  holder->kindWords.variable.storage = &slot_;
  // The brackets are dropped before the event name is added: "[Sheet 1]" and "Click" give "Sheet
  // 1_Click".
  BiSymbol* handler = Handler("Sheet 1_Click", {});
  EventArguments built;
  ASSERT_EQ(BuildDispatchArguments(&object_, "%Click", {}, built), 0);
  EXPECT_EQ(built.Handler(), handler);
  // TearDown detaches only holder_, so this variable's storage is detached here.
  holder->kindWords.variable.storage = nullptr;
}

TEST_F(EventDispatchTest, ControlArrayPassesItsIndex) {
  // With this flag the holder is an array of objects, and the handler gets the element's index
  // ahead of the event's own arguments. "Click" has none, so the index 7, kept in the object's
  // owner field, is all that follows "Me".
  holder_->flags |= kFlagGlue28;
  object_.owner = 7;
  Handler("Holder_Click", {Parameter("Index", kTypeInteger)});
  EventArguments built;
  ASSERT_EQ(BuildDispatchArguments(&object_, "%Click", {}, built), 0);
  EXPECT_EQ(*static_cast<int16_t*>(built.Pointers()[1]), 7);
}

TEST_F(EventDispatchTest, DestructorRunsAsTheDeleteEvent) {
  // The destructor hangs from the class itself and not from its list of events. SetParameters adds
  // no "Me", so the test lists it.
  BiSymbol* destructor = NewSymbol("Delete", kSymbolProcedure);
  destructor->typeCode = kTypeNone;
  destructor->parent = button_;
  SetParameters(destructor, {Parameter("Me", kTypeObject, kFlagMe | kFlagHidden)});
  button_->kindWords.type.destructor = destructor;
  {
    EventArguments built;
    // The handler is given directly, so no name is built from the holder.
    ASSERT_EQ(BuildHandlerArguments(&object_, destructor, "Delete", {}, built), 0);
    EXPECT_EQ(built.Handler(), destructor);
    EXPECT_EQ(*static_cast<ObjectRef**>(built.Pointers()[0]), &object_);
  }
  // The destructor has no code, so these calls only show that it is accepted.
  EXPECT_EQ(DispatchHandlerEvent(&object_, destructor, "Delete", {}), 0);
  DispatchDeleteEvent(&object_, destructor);
  // Even with the handler in hand the event name has to be known, and a wrong one is refused.
  EXPECT_EQ(DispatchHandlerEvent(&object_, destructor, "Missing", {}), -1);
  EXPECT_TRUE(Reported().empty());
}

TEST_F(EventDispatchTest, ObjectArgumentHoldsAUseOnlyWhenTakenByReference) {
  // The event hands over both objects by value. Only the handler's declaration differs between
  // them, so it is what decides whether a use is taken.
  Event("Hand", {Parameter("Item", kTypeObject), Parameter("Slot", kTypeObject)});
  Handler("Holder_Hand", {Parameter("Item", kTypeObject),
                          Parameter("Slot", kTypeObject, kFlagByRef)});
  ObjectRef item{};
  ObjectRef slot{};
  ValueCell cells[2]{};
  cells[0].object = &item;
  cells[1].object = &slot;
  {
    EventArguments built;
    ASSERT_EQ(BuildDispatchArguments(&object_, "%Hand", cells, built), 0);
    EXPECT_EQ(*static_cast<ObjectRef**>(built.Pointers()[1]), &item);
    EXPECT_EQ(*static_cast<ObjectRef**>(built.Pointers()[2]), &slot);
    // By value the handler's frame takes its own use; by reference the
    // cell stands for the caller's variable and holds one.
    EXPECT_EQ(ObjectRefUses(&item), 0u);
    EXPECT_EQ(ObjectRefUses(&slot), 1u);
  }
  // A refused build gives its uses back.
  ValueCell tooMany[3]{};
  // Three cells for an event with two parameters make the build fail.
  tooMany[1].object = &slot;
  EventArguments refused;
  EXPECT_EQ(BuildDispatchArguments(&object_, "%Hand", tooMany, refused), -1);
  EXPECT_EQ(ObjectRefUses(&slot), 1u);
}

TEST_F(EventDispatchTest, BrokerFormTakesSourcesPerHandlerParameter) {
  holder_->flags |= kFlagAutoFormVariable;
  BiSymbol* handler = Handler("Holder_Item", {Parameter("Index", kTypeInteger),
                                              Parameter("Value", kTypeLong),
                                              Parameter("Name", kTypeCString, kFlagByRef)});
  // The sources are addresses, one for each handler parameter after "Me" and the index, which the
  // build supplies itself.
  int32_t value = 9;
  char* name = ZuStrDup("item");
  void* sources[] = {&value, &name};
  {
    EventArguments built;
    ASSERT_EQ(BuildEventArguments(handler, &object_, true, 4, sources, built), 0);
    EXPECT_EQ(built.Count(), 4);
    void** pointers = built.Pointers();
    EXPECT_EQ(*static_cast<ObjectRef**>(pointers[0]), &object_);
    EXPECT_EQ(*static_cast<int16_t*>(pointers[1]), 4);
    // The caller's address is passed on as it is, even though the parameter is declared by value;
    // only the text is converted into a cell of its own.
    EXPECT_EQ(pointers[2], &value);
    auto* text = *static_cast<BiString**>(pointers[3]);
    EXPECT_STREQ(text->text, "item");
    // The slot is about to receive the text from the cell, so the old one is released first.
    // Nothing changed the text, so it reads "item" again after the block.
    ZuFree(name);  // the caller's slot receives the handler's text
  }
  EXPECT_STREQ(name, "item");
  ZuFree(name);

  Reported().clear();
  EventArguments short_;
  // One source is too few for the handler's two remaining parameters.
  EXPECT_EQ(BuildEventArguments(handler, &object_, true, 4, {sources, 1}, short_), -1);
  EXPECT_EQ(ReportedNumbers(), std::vector<int32_t>{-285});
}

// The handler's first parameter takes the object that raised the event:
// an Object its reference, a Variant a use of it for the call; another
// type cannot hold it (13, nothing runs).
TEST_F(EventDispatchTest, BrokerFormHandsTheSourceToAnObjectOrVariantOnly) {
  int32_t value = 5;
  void* sources[] = {&value};
  // Handler would put a hidden "Me" in front. These handlers have none, so their visible first
  // parameter is the one that receives the object.
  auto handlerTaking = [&](const char* name, int32_t sourceType) {
    BiSymbol* handler = Declare(name, kSymbolProcedure, kStorageModule);
    handler->typeCode = kTypeNone;
    handler->flags |= kFlagDefined;
    SetParameters(handler, {Parameter("Source", sourceType), Parameter("Value", kTypeLong)});
    return handler;
  };
  {
    EventArguments built;
    ASSERT_EQ(BuildEventArguments(handlerTaking("AsVariant", kTypeVariant), &object_, false, 0,
                                  sources, built),
              0);
    const auto* source = static_cast<const VARIANT*>(built.Pointers()[0]);
    EXPECT_EQ(source->vt, VT_OBJECTREF);
    EXPECT_EQ(source->byref, &object_);
    EXPECT_EQ(ObjectRefUses(&object_), 1u);
    EXPECT_EQ(built.Pointers()[1], &value);
  }
  // The Variant's use was counted only while the arguments existed; their destruction gave it
  // back.
  EXPECT_EQ(ObjectRefUses(&object_), 0u);
  const std::pair<const char*, int32_t> others[] = {
      {"AsString", kTypeString}, {"AsLong", kTypeLong}, {"AsDouble", kTypeDouble}};
  for (const auto& [name, type] : others) {
    SCOPED_TRACE(name);
    Reported().clear();
    EventArguments refused;
    EXPECT_EQ(BuildEventArguments(handlerTaking(name, type), &object_, false, 0, sources, refused),
              -1);
    EXPECT_EQ(ReportedNumbers(), std::vector<int32_t>{13});
  }
}

// A handler bound to the object runs whatever holds the object: a plain
// variable, or nothing at all (the handler's module is then current).
TEST_F(EventDispatchTest, BrokerFormRunsForAnObjectOfAnyHolderOrNone) {
  BiSymbol* handler = Handler("Changed", {Parameter("Value", kTypeLong)});
  int32_t value = 3;
  void* sources[] = {&value};
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held by a plain variable" : "held by none");
    // With slot_ null, nothing holds the object. The handler is passed in directly and its name
    // need not fit any holder, so the build must succeed in both rounds.
    slot_ = held ? &object_ : nullptr;
    EventArguments built;
    ASSERT_EQ(BuildEventArguments(handler, &object_, false, 0, sources, built), 0);
    EXPECT_EQ(*static_cast<ObjectRef**>(built.Pointers()[0]), &object_);
    EXPECT_EQ(built.Pointers()[1], &value);
    EXPECT_EQ(SymbolScopeState().currentScope, module_);
  }
  EXPECT_TRUE(Reported().empty());
}

TEST_F(EventDispatchTest, BrokerFormReportsAFunctionAndGoesOn) {
  holder_->flags |= kFlagAutoFormVariable;
  BiSymbol* handler = Handler("Holder_Value", {}, kTypeLong);
  EventArguments built;
  // The mismatch is reported, yet the build still succeeds, unlike BuildDispatchArguments, which
  // refuses a Function with -1.
  EXPECT_EQ(BuildEventArguments(handler, &object_, false, 0, {}, built), 0);
  EXPECT_EQ(ReportedNumbers(), std::vector<int32_t>{-286});
}

TEST_F(EventDispatchTest, DispatcherWordDefaultsToDispatchEvent) {
  EXPECT_EQ(GetEventDispatcher(), &DispatchEvent);
  // A lambda without captures converts to the plain function pointer that the dispatcher is stored
  // as.
  const EventDispatcher own = [](ObjectRef*, const char*, std::span<ValueCell>) { return 7; };
  SetEventDispatcher(own);
  EXPECT_EQ(GetEventDispatcher(), own);
  // Null brings the default back, which also leaves the process-wide setting as the next test
  // expects it.
  SetEventDispatcher(nullptr);
  EXPECT_EQ(GetEventDispatcher(), &DispatchEvent);
}

// Classes compiled and run: the interpreter destroys class instances
// through the "Delete" event, and the destructor sees its own object.
class DeleteDispatchTest : public ThreadTest {
protected:
  void SetUp() override {
    ThreadTest::SetUp();
    ZuEngineServices services = ZuGetEngineServices();
    services.innermostFrameBorrowed = [] { return true; };  // no message box
    ZuSetEngineServices(services);
    SetErrorHook([](ZiDecl*, int32_t number, char* text, uint16_t, uint16_t, uint16_t) {
      Reported().push_back({number, text ? text : ""});
      ZuFree(text);
    });
    Reported().clear();
    // Both destructors add to the same counter, and Widget's also notes the Tag of the object it
    // ran for, which shows whose "Me" it had. Faulty counts before it raises error 5, so its run
    // is seen although it fails. The small functions at the end are how the tests read the
    // module's variables.
    Compile(
        "Dim deleteCount As Long\n"
        "Dim tagSeen As Long\n"
        "Class Widget\n"
        "  Public Tag As Long\n"
        "  Sub Delete()\n"
        "    deleteCount = deleteCount + 1\n"
        "    tagSeen = Tag\n"
        "  End Sub\n"
        "End Class\n"
        "Class Faulty\n"
        "  Sub Delete()\n"
        "    deleteCount = deleteCount + 1\n"
        "    Error 5\n"
        "  End Sub\n"
        "End Class\n"
        "Function MakeWidget(n As Long) As Widget\n"
        "  Dim w As New Widget\n"
        "  w.Tag = n\n"
        "  Set MakeWidget = w\n"
        "End Function\n"
        "Function MakeFaulty() As Faulty\n"
        "  Set MakeFaulty = New Faulty\n"
        "End Function\n"
        "Function Deletes() As Long\n"
        "  Deletes = deleteCount\n"
        "End Function\n"
        "Function LastTag() As Long\n"
        "  LastTag = tagSeen\n"
        "End Function\n");
  }

  // Runs a function of the module without resetting its variables.
  ValueCell Call(const char* name, int32_t argument = 0) {
    ValueCell result{};
    // The argument is passed to functions that take none as well; the callers simply leave it at
    // 0.
    void* arguments[] = {&argument};
    ZiThread* thread = program_->NewThread();
    int32_t state = thread->Start(Procedure(name), arguments, &result, false, nullptr);
    while (state == kThreadReady || state == kThreadStepping) state = thread->Continue(kActionRun);
    // The thread is continued until it is neither ready nor stepping, and any end other than a
    // finished run is a failure of the test.
    EXPECT_EQ(state, kThreadFinished) << name << ": " << FirstError();
    return result;
  }

  int32_t Deletes() { return Call("Deletes").longValue; }
  int32_t LastTag() { return Call("LastTag").longValue; }

  // Gives the destructor that belongs to the object's own class, as DispatchDeleteEvent expects
  // it.
  static BiSymbol* Destructor(const ObjectRef* ref) {
    return ref->classDeclaration->kindWords.type.destructor;
  }
};

TEST_F(DeleteDispatchTest, InterpreterDestroysThroughTheDispatcher) {
  EXPECT_EQ(GetObjectRefServices().dispatchDelete, &DispatchDeleteEvent);
}

TEST_F(DeleteDispatchTest, DestructorRunsOnceWithItsObjectAsMe) {
  // The object comes back with a use that the test now owns and has to drop.
  ObjectRef* first = Call("MakeWidget", 7).object;
  ObjectRef* second = Call("MakeWidget", 8).object;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The word holds marks as well as the number of uses, so comparing it whole catches either being
  // left behind.
  const uint32_t count = first->count;
  BiSymbol* scope = SymbolScopeState().currentScope;

  // Called directly, this runs the destructor without destroying the object, which stays usable
  // and is destroyed for real below.
  DispatchDeleteEvent(first, Destructor(first));
  EXPECT_EQ(Deletes(), 1);
  EXPECT_EQ(LastTag(), 7);
  EXPECT_EQ(first->count, count) << "no use or mark left behind";
  EXPECT_EQ(SymbolScopeState().currentScope, scope);

  // The last use of each destroys it: its destructor runs once more, as
  // that object's own.
  DropObjectUse(second);
  EXPECT_EQ(Deletes(), 2);
  EXPECT_EQ(LastTag(), 8);
  // The handle is read before the last use is dropped, because the record is gone afterwards.
  const uintptr_t handle = first->handle;
  DropObjectUse(first);
  // The third run belongs to the first object again, so the tag goes back from 8 to 7.
  EXPECT_EQ(Deletes(), 3);
  EXPECT_EQ(LastTag(), 7);
  EXPECT_EQ(FindObjectRef(handle, nullptr), nullptr);
  EXPECT_EQ(ReportedNumbers(), std::vector<int32_t>{});
}

TEST_F(DeleteDispatchTest, FailingDestructorLeavesNoUseOrMarkBehind) {
  ObjectRef* faulty = Call("MakeFaulty").object;
  ASSERT_NE(faulty, nullptr);
  const uint32_t count = faulty->count;

  DispatchDeleteEvent(faulty, Destructor(faulty));
  EXPECT_EQ(Deletes(), 1);
  // The error ended the destructor early, and still the uses and marks must be exactly what they
  // were before.
  EXPECT_EQ(faulty->count, count);
  ASSERT_EQ(ReportedNumbers(), std::vector<int32_t>{5});

  // Destroyed at its last use, the error reported again and the record
  // released all the same.
  const uintptr_t handle = faulty->handle;
  DropObjectUse(faulty);
  EXPECT_EQ(Deletes(), 2);
  EXPECT_EQ(ReportedNumbers(), (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(FindObjectRef(handle, nullptr), nullptr);
}
