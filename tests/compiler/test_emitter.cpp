/*
 * Builds small statement trees by hand, runs the code generator over them and compares the outcome
 * with exact instruction words, a text listing or an error text. One wraps a single tree in a
 * chain and lists it, Words gives the raw integers, and FailingGeneration returns the text of a
 * run that must fail. The number before each colon in a listing is the word offset of the
 * instruction, so the expected texts also fix how long the instructions are. Symbols say where a
 * variable lives, and together with the node's type that selects the instruction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/bigen.h"
#include "emitter_fixture.h"
#include "symbols/builtin_slots.h"
#include "values/bivariant.h"

namespace {

// Instructions name a symbol by its object number. The expected listings are therefore put
// together at run time instead of holding a fixed number.
std::string N(const BiSymbol* symbol) { return std::to_string(symbol->objectNumber); }

class EmitterNodeTest : public EmitterTest {
protected:
  // The listing of one statement tree.
  std::string One(ParseNode* statement) { return Listing(Chain({statement})); }
};

// Inline constants keep their exact words, and none holds an address.
TEST_F(EmitterNodeTest, ConstantsAreWrittenInline) {
  // The word after the opcode is the length in bytes. An empty string has no text words at all,
  // not even one for the terminator.
  EXPECT_EQ(Words(Chain({String("")})), (std::vector<int32_t>{kOpConstantString, 0}));
  int32_t abcd;
  // The four characters are copied into a word, so the expected value has the byte order of the
  // machine that runs the test.
  std::memcpy(&abcd, "abcd", 4);
  // Four characters and the terminating zero are 5 bytes and need two words, the second of which
  // is 0. The three characters of the next string fill one word exactly together with their zero.
  EXPECT_EQ(Words(Chain({String("abcd")})), (std::vector<int32_t>{kOpConstantString, 4, abcd, 0}));
  int32_t abc;
  std::memcpy(&abc, "abc", 4);  // with its terminating 0 byte
  EXPECT_EQ(Words(Chain({String("abc")})), (std::vector<int32_t>{kOpConstantString, 3, abc}));
  EXPECT_EQ(Words(Chain({Integer(-2)})), (std::vector<int32_t>{kOpConstantInteger, -2}));

  VARIANT empty{};
  empty.vt = VT_BSTR;
  empty.bstrVal = SysAllocString(u"");
  // Four words hold the VARIANT itself, with zeros where the string pointer would be, and the last
  // word is the length of the text in bytes.
  EXPECT_EQ(Words(Chain({Variant(empty)})),
            (std::vector<int32_t>{kOpConstantVariant, VT_BSTR, 0, 0, 0, 0}));

  VARIANT text{};
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"h\u00e9!");
  std::vector<int32_t> words = Words(Chain({Variant(text)}));
  ASSERT_EQ(words.size(), 8u);
  // The length counts bytes: three UTF-16 units make 6. They take two words after the first six,
  // which gives the 8 words asserted above.
  EXPECT_EQ(words[5], 6);
  EXPECT_EQ(std::memcmp(&words[6], u"h\u00e9!", 6), 0);

  VARIANT currency{};
  currency.vt = VT_CY;
  // Currency is an integer scaled by 10000, so 12345 is listed as 1.2345.
  currency.cyVal = 12345;
  EXPECT_EQ(One(Variant(currency)), "0: ConstantVariant variant(6, 1.2345)\n");
  EXPECT_EQ(One(Double(0.5)), "0: ConstantDouble 0.5\n");
  EXPECT_EQ(One(Node(kOpConstantObject, kTypeObject)), "0: ConstantObject nothing\n");
  // A missing argument still puts a value on the stack, a 32-bit zero, whereas the user-type
  // constant below writes no instruction.
  EXPECT_EQ(One(Node(kNodeMissingArgument, kTypeInt32)), "0: ConstantInt32 0\n");
  EXPECT_EQ(One(Node(kOpConstantUserType, kTypeUserType)), "");
}

TEST_F(EmitterNodeTest, AVariantConstantThatHoldsAPointerIsAnInternalError) {
  VARIANT object{};
  // The pointer in it is null, yet generation must fail: the type of the VARIANT decides, not the
  // value it holds.
  object.vt = VT_DISPATCH;
  ParseNode* constant = Variant(object);
  std::string text = FailingGeneration(Chain({constant}));
  EXPECT_NE(text.find("bigen"), std::string::npos) << text;
  // The node outlives this check, so it is left as an empty VARIANT that no longer claims to hold
  // an object.
  constant->value.variant.vt = VT_EMPTY;
}

TEST_F(EmitterNodeTest, VariablesAreReachedInTheFrameThroughAReferenceOrInModuleStorage) {
  BiSymbol* local = FrameVariable("local", kTypeLong, 24);
  // With kFlagByRef the frame slot at 8 holds the address of the variable and not its value, so
  // both reading and writing go through the Ref instructions.
  BiSymbol* parameter = Variable("parameter", kTypeLong, kStorageFrame, 8, kFlagByRef);
  BiSymbol* global = Variable("global", kTypeLong, kStorageModule, 77);
  EXPECT_EQ(One(Assign(local, Read(parameter))),
            "0: LoadRefLong 8 0\n"
            "3: StoreFrameLong 24\n");
  EXPECT_EQ(One(Assign(parameter, Read(global))),
            "0: LoadModuleLong 77 0\n"
            "3: StoreRefLong 8 0\n");
  ParseNode* member = Assign(global, Read(local));
  // For module storage the member offset is an operand of its own, after the variable's number.
  // For a frame variable it is added at once: 24 and 8 become the single operand 32 in the last
  // check.
  member->memberOffset = 4;
  EXPECT_EQ(One(member),
            "0: LoadFrameLong 24\n"
            "2: StoreModuleLong 77 4\n");
  ParseNode* inFrame = Node(kNodeVariableAddress, kTypeAddress, {}, local);
  inFrame->memberOffset = 8;
  EXPECT_EQ(One(inFrame), "0: AddressFrame 32\n");
}

TEST_F(EmitterNodeTest, ReadsCarryTheirVariantFlagFixedLengthOrUserType) {
  BiSymbol* variant = FrameVariable("v", kTypeVariant, 0);
  BiSymbol* fixed = FrameVariable("f", kTypeString, 16);
  fixed->flags = kFlagFixedString;
  fixed->size = 10;
  BiSymbol* type = Symbol("T", kSymbolType, kTypeUserType);
  BiSymbol* record = Variable("r", kTypeUserType, kStorageModule, 5);
  record->typeSymbol = type;
  BiSymbol* text = FrameVariable("c", kTypeCString, 40);
  ParseNode* asObject = Read(variant);
  // The flag changes only the last operand of the Variant read, from 1 to 0.
  asObject->flags |= kNodeVariantAsObject;
  EXPECT_EQ(One(Read(variant)), "0: LoadFrameVariant 0 1\n");
  EXPECT_EQ(One(asObject), "0: LoadFrameVariant 0 0\n");
  // A fixed-length String needs its length of 10 beside its frame offset, and a record needs the
  // number of its Type. A C string, checked last, is read as the address in its slot.
  EXPECT_EQ(One(Read(fixed)), "0: LoadFrameFixedString 16 10\n");
  EXPECT_EQ(One(Read(record)), "0: LoadModuleUserType 5 0 " + N(type) + "\n");
  EXPECT_EQ(One(Read(text)), "0: LoadFrameAddress 40\n");
}

// A member of a user Type that is itself of a user Type is read with the
// member's Type, not the variable's.
TEST_F(EmitterNodeTest, AUserTypeMemberIsReadWithItsOwnType) {
  BiSymbol* inner = Symbol("Inner", kSymbolType, kTypeUserType);
  BiSymbol* outer = Symbol("Outer", kSymbolType, kTypeUserType);
  BiSymbol* member = Symbol("m", kSymbolTypeMember, kTypeUserType);
  member->typeSymbol = inner;
  BiSymbol* record = FrameVariable("r", kTypeUserType, 8);
  record->typeSymbol = outer;
  ParseNode* read = Read(record);
  // The member has a Type of its own, which must win over Outer. The offsets add up as for other
  // frame variables, 8 and 16 giving 24.
  read->memberSymbol = member;
  read->memberOffset = 16;
  EXPECT_EQ(One(read), "0: LoadFrameUserType 24 " + N(inner) + "\n");
}

TEST_F(EmitterNodeTest, AFunctionStoresItsResultInItsResultSlot) {
  BiSymbol* function = Symbol("F", kSymbolProcedure, kTypeDouble);
  // Assigning to the function's own symbol is how it sets its result, so the store goes to this
  // frame offset. The Double constant takes an opcode and two words, which puts the store at 3.
  function->kindWords.procedure.resultOffset = 48;
  EXPECT_EQ(One(Node(kNodeAssignment, kTypeDouble, {Double(2)}, function)),
            "0: ConstantDouble 2\n"
            "3: StoreFrameDouble 48\n");
}

TEST_F(EmitterNodeTest, ObjectAddressesMakeSureOfTheirReferenceRecord) {
  BiSymbol* object = FrameVariable("o", kTypeObject, 8);
  // The extra instruction follows the address of an Object variable only; the addresses of other
  // variables in these tests go without it.
  EXPECT_EQ(One(Node(kNodeVariableAddress, kTypeAddress, {}, object)),
            "0: AddressFrame 8\n"
            "2: EnsureObjectRef\n");
}

TEST_F(EmitterNodeTest, ValuesThroughAnAddressAndConvertedReferences) {
  BiSymbol* fixed = FrameVariable("f", kTypeString, 16);
  fixed->flags = kFlagFixedString;
  fixed->size = 12;
  ParseNode* load = Node(kOpFamilyLoadIndirect, kTypeString,
                         {Node(kNodeVariableAddress, kTypeAddress, {}, fixed)}, fixed);
  load->memberOffset = 0;
  // The operands are the member offset and then the length 12, which comes from the symbol because
  // the address alone does not tell it.
  EXPECT_EQ(One(load),
            "0: AddressFrame 16\n"
            "2: LoadIndirectFixedString 0 12\n");
  ParseNode* reference = Node(kOpConvertReference, kTypeString | kTypeByRef,
                              {Node(kNodeVariableAddress, kTypeAddress, {}, fixed)}, fixed);
  // The address says nothing about what it points to, so the source type is given separately. It
  // is listed first, as 14. The target 0x8d is the String code 13 with the by-reference bit 0x80,
  // and 12 is the length.
  reference->sourceType = kTypeFixedString;
  EXPECT_EQ(One(reference),
            "0: AddressFrame 16\n"
            "2: ConvertReference 14 0x8d 12\n");
  // The address is computed before the value, so the store finds the value on top and the address
  // beneath it.
  ParseNode* store = Node(kOpFamilyStoreIndirect, kTypeDouble,
                          {Node(kNodeVariableAddress, kTypeAddress, {}, fixed), Double(1)});
  store->memberOffset = 8;
  EXPECT_EQ(One(store),
            "0: AddressFrame 16\n"
            "2: ConstantDouble 1\n"
            "5: StoreIndirectDouble 8\n");
}

class EmitterArrayTest : public EmitterNodeTest {
protected:
  void SetUp() override {
    // The base fixture has to be set up first, since the element type below is created through it.
    EmitterNodeTest::SetUp();
    integerType_ = Symbol("Integer", kSymbolType, kTypeInteger);
    integerType_->size = 2;
  }

  // The meaning of where depends on the storage class: a frame offset for one, a number in module
  // storage for the other.
  BiSymbol* Array(const char* name, int32_t storageClass, int32_t where, uint32_t flags = 0) {
    BiSymbol* array = Variable(name, kTypeArray, storageClass, where, flags);
    array->typeSymbol = integerType_;
    return array;
  }

  BiSymbol* integerType_ = nullptr;
};

TEST_F(EmitterArrayTest, OneSubscriptUsesTheFastFormAndMoreTheGeneralForm) {
  BiSymbol* local = Array("a", kStorageFrame, 8);
  BiSymbol* global = Array("g", kStorageModule, 30);
  EXPECT_EQ(One(Node(kOpLoadElement, kTypeInteger, {Integer(3)}, local)),
            "0: ConstantInteger 3\n"
            "2: LoadElement1Integer frame:8\n");
  // The value child comes first; the fast store takes it above the subscript.
  EXPECT_EQ(One(Node(kOpStoreElement, kTypeInteger, {Integer(7), Integer(3)}, global)),
            "0: ConstantInteger 3\n"
            "2: ConstantInteger 7\n"
            "4: StoreElement1Integer module:30\n");
  // Two subscripts leave the fast form. The general instruction carries the element type 4, the
  // place of the array and, at the end, the number of subscripts. An element address uses this
  // form even for one subscript, as the last check shows.
  EXPECT_EQ(One(Node(kOpLoadElement, kTypeInteger, {Integer(1), Integer(2)}, local)),
            "0: ConstantInteger 1\n"
            "2: ConstantInteger 2\n"
            "4: LoadElement 4 frame:8 0 2\n");
  EXPECT_EQ(One(Node(kOpElementAddress, kTypeAddress, {Integer(1)}, local)),
            "0: ConstantInteger 1\n"
            "2: ElementAddress 4 frame:8 0 1\n");
}

TEST_F(EmitterArrayTest, AParameterArrayIsReachedThroughItsReferenceAndAMemberArrayThroughItsAddress) {
  BiSymbol* parameter = Array("p", kStorageFrame, 16, kFlagByRef);
  EXPECT_EQ(One(Node(kOpArrayValue, kTypeArray, {}, parameter)), "0: ArrayValue ref:16\n");
  BiSymbol* member = Array("m", kStorageMember, 0);
  ParseNode* element = Node(kOpLoadElement, kTypeInteger, {Integer(2)}, member);
  // A member array has no place of its own, so the instance address is supplied here. It is pushed
  // before the subscript, and the operand stack says that the array is to be found there.
  element->attachedList = Read(FrameVariable("instance", kTypeAddress, 40));
  EXPECT_EQ(One(element),
            "0: LoadFrameAddress 40\n"
            "2: ConstantInteger 2\n"
            "4: LoadElement1Integer stack\n");
}

TEST_F(EmitterArrayTest, ConstantBoundsAreWrittenInline) {
  BiSymbol* array = Array("c", kStorageFrame, 8, kFlagArrayInPlace);
  // The second dimension is built first because the first one links to it. Read in order, the
  // bounds are 1 to 10 and then 0 to 3.
  DimensionNode second{0, 3, 0, nullptr, nullptr, nullptr, nullptr};
  DimensionNode first{1, 10, 0, nullptr, nullptr, &second, nullptr};
  array->dimensions = &first;
  EXPECT_EQ(One(Node(kOpLBound, kTypeInteger, {Integer(1)}, array)),
            "0: ConstantInteger 1\n"
            "2: LBound bounds[1 0]\n");
  EXPECT_EQ(One(Node(kOpUBound, kTypeInteger, {Integer(1)}, array)),
            "0: ConstantInteger 1\n"
            "2: UBound bounds[10 2]\n");
  // The first child is the address of the array and the others are its subscripts, one for each
  // dimension. The pairs of bounds are listed in the same order, 1 10 and 0 3.
  ParseNode* element = Node(kNodeConstantBoundsElement, kTypeAddress,
                            {Node(kNodeVariableAddress, kTypeAddress, {}, array), Integer(4), Integer(2)},
                            array);
  EXPECT_EQ(One(element),
            "0: AddressFrame 8\n"
            "2: ConstantInteger 4\n"
            "4: ConstantInteger 2\n"
            "6: ConstantElementAddress 2 2 [1 10, 0 3] 0\n");
  // One subscript for an array of two dimensions must fail in the generator and not produce code
  // with too few values on the stack.
  ParseNode* wrong = Node(kNodeConstantBoundsElement, kTypeAddress,
                          {Node(kNodeVariableAddress, kTypeAddress, {}, array), Integer(4)}, array);
  EXPECT_NE(FailingGeneration(Chain({wrong})).find("bigen"), std::string::npos);
  // The dimension nodes are locals of this test, so the symbol must not go on pointing to them
  // when it ends.
  array->dimensions = nullptr;
}

class EmitterCallTest : public EmitterNodeTest {
protected:
  // The slot number is stored in the node by SetCallBuiltIn. A call node without it is refused, as
  // a test below shows.
  static ParseNode* BuiltIn(BuiltInSlot slot, int32_t type, std::initializer_list<ParseNode*> arguments) {
    ParseNode* call = Node(kOpCallBuiltIn, type, arguments);
    SetCallBuiltIn(call, static_cast<int32_t>(slot));
    return call;
  }
};

TEST_F(EmitterCallTest, BuiltInCallsWriteTheirSlotAndTheTargetClassWhereTheSlotTakesOne) {
  EXPECT_EQ(One(BuiltIn(BuiltInSlot::Cos, kTypeDouble, {Double(0)})),
            "0: ConstantDouble 0\n"
            "3: CallBuiltIn #21(Cos)\n");
  BiSymbol* handler = Symbol("Handler", kSymbolProcedure, kTypeNone);
  ParseNode* bind = BuiltIn(BuiltInSlot::BindEvent, kTypeNone, {String("Click")});
  // BindEvent takes a target beside its arguments, and the number of that symbol follows the slot.
  // Click needs two text words with its zero, which is why the call stands at 4.
  bind->symbol = handler;
  EXPECT_EQ(One(bind),
            "0: ConstantString \"Click\"\n"
            "4: CallBuiltIn #177(BindEvent) " + N(handler) + "\n");
  // A built-in reached through the general call takes String values.
  ParseNode* print = BuiltIn(BuiltInSlot::Print, kTypeNone, {String("a"), Integer(1)});
  // Giving the node a symbol is what sends it through the general call. The list in brackets has
  // one type code per argument: 13 for the String and 4 for the Integer.
  print->symbol = Symbol("Print", kSymbolRoutine, kTypeNone);
  EXPECT_EQ(One(print),
            "0: ConstantString \"a\"\n"
            "3: ConstantInteger 1\n"
            "5: GeneralCall 2 builtin:118 (13 4) 19 0\n");
}

TEST_F(EmitterCallTest, SlotsWithoutARoutineAreInternalErrors) {
  ParseNode* outside = Node(kOpCallBuiltIn, kTypeNone);
  // Slots are numbered from 0, so the count itself is the first number outside the table. Abs is
  // inside it but has no routine, and the last node was never given a slot.
  SetCallBuiltIn(outside, kBuiltInSlotCount);
  EXPECT_NE(FailingGeneration(Chain({outside})).find("bigen"), std::string::npos);
  EXPECT_NE(FailingGeneration(Chain({BuiltIn(BuiltInSlot::Abs, kTypeInteger, {Integer(1)})})).find("bigen"),
            std::string::npos);
  EXPECT_NE(FailingGeneration(Chain({Node(kOpCallBuiltIn, kTypeNone)})).find("bigen"), std::string::npos);
}

TEST_F(EmitterCallTest, GeneralCallsNameTheirTargetByKind) {
  BiSymbol* declared = Symbol("Beep", kSymbolRoutine, kTypeLong);
  BiSymbol* procedure = Symbol("P", kSymbolProcedure, kTypeNone);
  BiSymbol* type = Symbol("C", kSymbolType, kTypeObject);
  // This call has no symbol, so the flag alone tells the generator that the target is looked up at
  // run time.
  ParseNode* late = Node(kOpGeneralCall, kTypeVariant);
  late->flags = kNodeRegistryDefaultCall;
  ParseNode* let = Node(kOpGeneralCall, kTypeNone, {}, procedure);
  // The accessor flag shows up as the 1 between proc and the symbol's number.
  let->flags = kNodeLetAccessor;
  EXPECT_EQ(One(Node(kOpGeneralCall, kTypeLong, {}, declared)),
            "0: GeneralCall 0 declare:" + N(declared) + " 6 0\n");
  EXPECT_EQ(One(let), "0: GeneralCall 0 proc:1:" + N(procedure) + " 19 0\n");
  EXPECT_EQ(One(Node(kOpGeneralCall, kTypeObject, {}, type)),
            "0: GeneralCall 0 class:" + N(type) + " 17 0\n");
  EXPECT_EQ(One(late), "0: GeneralCall 0 late:1 1 0\n");
  // A variable is no kind of thing a general call can have as its target, so it must end in an
  // internal error.
  BiSymbol* variable = FrameVariable("v", kTypeLong, 0);
  EXPECT_NE(FailingGeneration(Chain({Node(kOpGeneralCall, kTypeLong, {}, variable)})).find("bigen"),
            std::string::npos);
}

TEST_F(EmitterCallTest, ArgumentDescriptorsGoLastArgumentFirst) {
  BiSymbol* declared = Symbol("Api", kSymbolRoutine, kTypeString);
  BiSymbol* text = FrameVariable("s", kTypeString, 0);
  BiSymbol* object = FrameVariable("o", kTypeObject, 16);
  BiSymbol* array = Variable("a", kTypeArray, kStorageFrame, 24);
  ParseNode* temporary = Node(kOpMakeTemporary, kTypeAddress, {String("x")});
  // Each child is a different way of passing a value, and the codes in brackets stand in the order
  // of these children: 0 for the missing argument first and 6 for the Long last.
  ParseNode* call = Node(kOpGeneralCall, kTypeString,
                         {Node(kNodeMissingArgument, kTypeInt32),
                          Node(kNodeArrayByReference, kTypeAddress, {}, array),
                          Read(text),
                          temporary,
                          Node(kNodeVariableAddress, kTypeAddress, {}, object),
                          Node(kNodeVariableAddress, kTypeAddress, {}, text),
                          Long(5)},
                         declared);
  std::string listing = One(call);
  // A String read for a declared routine is written as 15, where the built-in Print above had 13.
  // The bit 0x80 marks an address, so text by reference is 0x8f and the object 0x91; the temporary
  // has 0x40 set as well and becomes 0xcf.
  EXPECT_NE(listing.find("GeneralCall 7 declare:" + N(declared) + " (0 23 15 0xcf 0x91 0x8f 6) 15 0\n"),
            std::string::npos)
      << listing;
  // The operands contain a temporary, and the statement must also have its closing instruction.
  // Only its presence is tested, not its place.
  EXPECT_NE(listing.find("StatementEnd"), std::string::npos);
}

TEST_F(EmitterCallTest, ByReferenceConversionsAreWrittenBackAfterTheCall) {
  BiSymbol* procedure = Symbol("P", kSymbolProcedure, kTypeNone);
  BiSymbol* integer = FrameVariable("i", kTypeInteger, 8);
  // The procedure wants a Variant by reference and gets an Integer variable, so the call works on
  // a converted value. Without the WriteBack after it, a change made by the procedure would not
  // reach i. The constant beside it needs none.
  ParseNode* converted = Node(kOpConvertReference, kTypeVariant | kTypeByRef,
                              {Node(kNodeVariableAddress, kTypeAddress, {}, integer)}, integer);
  converted->sourceType = kTypeInteger;
  EXPECT_EQ(One(Node(kOpCallProcedure, kTypeNone, {converted, Integer(1)}, procedure)),
            "0: AddressFrame 8\n"
            "2: ConvertReference 4 0x81\n"
            "5: ConstantInteger 1\n"
            "7: CallProcedure 2 " + N(procedure) + "\n"
            "10: WriteBack 1\n");
}

TEST_F(EmitterCallTest, PropertyCallsCheckTheirAccessorAgainstReadAndWriteMarks) {
  BiSymbol* property = Symbol("Value", kSymbolProperty, kTypeLong);
  ParseNode* set = Node(kOpCallProcedure, kTypeNone, {Long(1)}, property);
  // The Set flag adds a last operand of 2 to the call.
  set->flags = kNodeSetAccessor;
  EXPECT_EQ(One(set),
            "0: ConstantLong 1\n"
            "2: CallProcedure 1 " + N(property) + " 2\n");
  // The same symbol is used for both refusals, with its mark changed in between: assigning to a
  // read-only property gives -171, and reading a write-only one gives -243.
  property->flags = kFlagReadOnly;
  ParseNode* let = Node(kOpCallProcedure, kTypeNone, {Long(1)}, property);
  let->flags = kNodeLetAccessor;
  FailingGeneration(Chain({let}));
  // Asserted because back() on an empty list would be undefined behaviour.
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().number, -171);
  property->flags = kFlagWriteOnly;
  FailingGeneration(Chain({Node(kOpCallProcedure, kTypeLong, {}, property)}));
  EXPECT_EQ(messages().back().number, -243);
}

TEST_F(EmitterCallTest, RegistryCallsNameTheRunTimeEntryOfTheAccessorTheyCall) {
  // Only the addresses of these two integers matter. They serve as distinct entry points that are
  // compared and not called.
  int entries[2];
  BiSymbol* getter = Symbol("get", kSymbolNative, kTypeLong);
  getter->kindWords.native.entry = &entries[0];
  getter->kindWords.native.entryNumber = 300;
  BiSymbol* setter = Symbol("let", kSymbolNative, kTypeNone);
  setter->kindWords.native.entry = &entries[1];
  setter->kindWords.native.entryNumber = 301;
  BiSymbol* property = Symbol("Size", kSymbolProperty, kTypeLong);
  property->kindWords.property.getAccessor = getter;
  property->kindWords.property.letAccessor = setter;
  ParseNode* get = Node(kOpGeneralCall, kTypeLong, {}, property);
  // The entry in the call is matched with the entries of the property's accessors. The getter
  // matches, and the code receives its number 300 and not the address.
  SetCallNativeEntry(get, &entries[0]);
  EXPECT_EQ(One(get), "0: GeneralCall 0 registry:300:" + N(property) + " 6 0\n");
  // The entry is that of the Let accessor, but the node lacks the Let flag. It is therefore taken
  // as a read that does not go to the getter, and is refused.
  ParseNode* unflagged = Node(kOpGeneralCall, kTypeNone, {}, property);
  SetCallNativeEntry(unflagged, &entries[1]);
  FailingGeneration(Chain({unflagged}));
  EXPECT_EQ(messages().back().number, -243);
  ParseNode* stranger = Node(kOpGeneralCall, kTypeNone, {}, property);
  // This address belongs to neither accessor, so there is no entry number to write.
  SetCallNativeEntry(stranger, &property);
  EXPECT_NE(FailingGeneration(Chain({stranger})).find("bigen"), std::string::npos);
}

// Long lists grow the buffer as they are written.
// A general call passes at most 253 values (the broker numbers them in a
// byte): the longest list fits the buffer, one more is refused (-111).
TEST_F(EmitterCallTest, LongArgumentAndLabelListsFitTheBuffer) {
  // The node has no symbol, yet its many arguments are listed as a general call with one type code
  // for each.
  auto printOf = [&](uint32_t count) {
    ParseNode* print = GrowNode(Node(kOpCallBuiltIn, kTypeNone), count);
    SetCallBuiltIn(print, static_cast<int32_t>(BuiltInSlot::Print));
    for (uint32_t i = 0; i < count; ++i) print->children[i] = Integer(static_cast<int16_t>(i));
    return print;
  };
  std::string listing = One(printOf(253));
  // Each Integer constant takes two words, so 253 of them put the call at 506.
  EXPECT_NE(listing.find("506: GeneralCall 253 builtin:118 (4 4 4"), std::string::npos) << listing;
  const std::string refused = FailingGeneration(Chain({printOf(254)}));
  EXPECT_NE(refused.find("too many actual arguments"), std::string::npos) << refused;

  ParseNode* onGoTo = Node(kOpOnGoTo, kTypeNone, {Integer(2)});
  // The pointer to the last next field lets each label be appended without a walk through the
  // list.
  ParseNode** tail = &onGoTo->attachedList;
  // The 2000 labels use only the numbers 0, 1 and 2 in turn, so the list is long while three
  // labels are enough to resolve it.
  for (int32_t label = 0; label < 2000; ++label) {
    *tail = Labelled(kNodeLabel, label % 3);
    tail = &(*tail)->next;
  }
  CodeBlock* block = Generate(Chain({onGoTo, Labelled(kNodeLabel, 0), Labelled(kNodeLabel, 1),
                                     Labelled(kNodeLabel, 2), Node(kOpReturn, 0)}));
  // The words are 2 for the constant, 2 for the opcode and its count, 2000 targets and 1 for the
  // return. Labels take no room, so all three stand for the offset of the return, 2004.
  ASSERT_EQ(block->wordCount, 2 + 2 + 2000 + 1);
  EXPECT_EQ(block->code[3], 2000);
  for (int32_t i = 0; i < 2000; ++i) EXPECT_EQ(block->code[4 + i], 2004) << i;
}

TEST_F(EmitterNodeTest, JumpsGoSubsAndErrorTargets) {
  // Label 2 is used here before it has been placed, so its address can be filled in only once the
  // code up to it is known. It ends up at 16, the offset of GoSubReturn.
  ParseNode* onGoSub = Node(kOpOnGoSub, kTypeNone, {Integer(1)});
  onGoSub->attachedList = Labelled(kNodeLabel, 1);
  onGoSub->attachedList->next = Labelled(kNodeLabel, 2);
  ParseNode* resumeNext = Node(kOpOnError, kTypeNone);
  // The constant -2 in place of a label means resuming at the next statement and is listed as
  // next.
  resumeNext->attachedList = Integer(-2);
  ParseNode* onError = Node(kOpOnError, kTypeNone);
  onError->attachedList = Labelled(kNodeLabel, 2);
  std::string listing = Listing(Chain({Labelled(kNodeLabel, 1), Labelled(kOpGoSub, 1), onGoSub,
                                       resumeNext, onError, Labelled(kOpSetResumePoint, 0),
                                       Labelled(kNodeLabel, 2), Node(kOpGoSubReturn, 0)}));
  EXPECT_EQ(listing,
            "0: GoSub @0 16\n"
            "3: ConstantInteger 1\n"
            "5: OnGoSub [@0 @16] 16\n"
            "10: OnError next\n"
            "12: OnError @16\n"
            "14: SetResumePoint 0\n"
            "16: GoSubReturn\n");
}

TEST_F(EmitterNodeTest, NextLoopsByFrameVariableModuleVariableAndAddress) {
  BiSymbol* counter = FrameVariable("i", kTypeInteger, 8);
  BiSymbol* shared = Variable("n", kTypeLong, kStorageModule, 12);
  BiSymbol* limit = FrameVariable("limit", kTypeLong, 40);
  BiSymbol* step = FrameVariable("step", kTypeLong, 48);
  ParseNode* frameNext = Labelled(kNodeNext, 1, kTypeInteger);
  frameNext->symbol = counter;
  // The limit and the step are given as variable reads, but no load is written for them. Their
  // frame offsets go straight into the loop instruction, so they have to be frame variables.
  frameNext->attachedList = Node(kNodeVariableRead, kTypeLong, {}, limit);
  ParseNode* moduleNext = Labelled(kNodeNextStep, 1, kTypeLong);
  moduleNext->symbol = shared;
  moduleNext->attachedList = Node(kNodeVariableRead, kTypeLong, {}, limit);
  moduleNext->attachedList->next = Node(kNodeVariableRead, kTypeLong, {}, step);
  // Here the counter is reached through an address that is computed first, and the instruction
  // names only the limit and the target. The label number is set by hand because the node is not
  // made by Labelled.
  ParseNode* indirect = Node(kNodeNext, kTypeLong, {Node(kNodeVariableAddress, kTypeAddress, {}, shared)});
  indirect->value.longValue = 1;
  indirect->attachedList = Node(kNodeVariableRead, kTypeLong, {}, limit);
  EXPECT_EQ(Listing(Chain({Labelled(kNodeLabel, 1), frameNext, moduleNext, indirect})),
            "0: NextFrameInteger 8 40 @0\n"
            "4: NextStepModuleLong 12 40 48 @0\n"
            "9: AddressModule 12 0\n"
            "12: NextIndirectLong 40 @0\n");
}

TEST_F(EmitterNodeTest, OperatorsTakeTheirTypeFromTheNodeOrTheFirstOperand) {
  BiSymbol* x = FrameVariable("x", kTypeLong, 8);
  ParseNode* immediate = Node(kOpFamilyAddImmediate, kTypeLong, {Read(x)});
  // The immediate operand is kept in the node's value and not as a child, so it becomes part of
  // the instruction.
  immediate->value.longValue = -5;
  // A comparison has an Integer result, but the instruction must suit what is compared. The node
  // says Integer and the operand Long, so LessLong is written. Sgn follows the same rule.
  EXPECT_EQ(One(Node(kOpFamilyLess, kTypeInteger, {Read(x), Long(3)})),
            "0: LoadFrameLong 8\n"
            "2: ConstantLong 3\n"
            "4: LessLong\n");
  EXPECT_EQ(One(Node(kOpFamilySgn, kTypeInteger, {Read(x)})),
            "0: LoadFrameLong 8\n"
            "2: SgnLong\n");
  EXPECT_EQ(One(immediate),
            "0: LoadFrameLong 8\n"
            "2: AddImmediateLong -5\n");
  EXPECT_EQ(One(Node(kNodeAsc, kTypeInteger, {String("A")})),
            "0: ConstantString \"A\"\n"
            "3: Asc\n");
  // Len takes its form from the node: the operand is a String, and the Long in the name is the
  // type of the result.
  EXPECT_EQ(One(Node(kOpFamilyLen, kTypeLong, {String("A")})),
            "0: ConstantString \"A\"\n"
            "3: LenLong\n");
}

TEST_F(EmitterNodeTest, ConversionsByTargetAndSourceType) {
  BiSymbol* object = FrameVariable("o", kTypeObject, 0);
  BiSymbol* x = FrameVariable("x", kTypeLong, 8);
  ParseNode* hex = Node(kNodeConversion, kTypeString, {Read(x)});
  // The value of the conversion node is written as an operand of the String conversion. The plain
  // conversion from Long to Integer has none.
  hex->value.longValue = 16;
  ParseNode* instance = Node(kNodeConversion, kTypeAddress, {Read(object)});
  instance->value.longValue = 24;
  EXPECT_EQ(One(Node(kNodeConversion, kTypeInteger, {Read(x)})),
            "0: LoadFrameLong 8\n"
            "2: ToIntegerFromLong\n");
  EXPECT_EQ(One(hex),
            "0: LoadFrameLong 8\n"
            "2: ToStringFromLong 16\n");
  // A Long can serve as an address as it is, so this conversion adds no instruction. An Object
  // does need one, which takes the node's value 24 with it.
  EXPECT_EQ(One(Node(kNodeConversion, kTypeAddress, {Read(x)})), "0: LoadFrameLong 8\n");
  EXPECT_EQ(One(instance),
            "0: LoadFrameObject 0\n"
            "2: ObjectAddress 24\n");
  // The source type of the outer conversion is the type of the inner one. The inner is written
  // first, and each takes one word.
  EXPECT_EQ(One(Node(kNodeConversion, kTypeString, {Node(kNodeConversion, kTypeCString, {String("a")})})),
            "0: ConstantString \"a\"\n"
            "3: ToCStringFromString\n"
            "4: ToStringFromCString\n");
}

// Rows the interpreter has no instruction for never reach the code.
TEST_F(EmitterNodeTest, KindsAndRowsOutsideTheInstructionSetAreInternalErrors) {
  BiSymbol* x = FrameVariable("x", kTypeLong, 8);
  BiSymbol* array = Variable("a", kTypeArray, kStorageFrame, 0);
  // A node kind that does not exist is reported with its own number, and the checks below look for
  // the number of the missing row, so that the message leads to the right entry.
  EXPECT_NE(FailingGeneration(Chain({Node(999, kTypeNone)})).find("node opcode #999"), std::string::npos);
  EXPECT_NE(FailingGeneration(Chain({Node(kOpFamilyAdd, kTypeInt32, {Read(x), Read(x)})}))
                .find("#368"),
            std::string::npos);
  EXPECT_NE(FailingGeneration(Chain({Node(kNodeConversion, kTypeVariant, {Node(kOpConstantInt32, kTypeInt32)})}))
                .find("#707"),
            std::string::npos);
  EXPECT_NE(FailingGeneration(Chain({Node(kOpLoadElement, kTypeInt32, {Integer(1)}, array)})).find("#313"),
            std::string::npos);
  // Multiplication exists, but not for Strings. Each failure is looked up by type as well as by
  // operation, so a valid operation with an unsuitable type must not pass.
  EXPECT_NE(FailingGeneration(Chain({Node(kOpFamilyMultiply, kTypeString, {String("a"), String("b")})}))
                .find("#453"),
            std::string::npos);
}

}  // namespace
