/*
 * Checks that a module's symbols survive being written to a chunked image and read back. Most
 * tests build a module, write it, remove it so that its names and object numbers are free again,
 * then read the image and inspect the result or write it once more and compare bytes. The expected
 * bytes are put together field by field in a Golden, and two tests feed the reader images made by
 * hand. Object numbers come from a running counter in the fixture, so the order in which a test
 * numbers its symbols decides which ObjectNo it expects. Failed reads are explained by failure_.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "image_fixture.h"
#include "platform/codepage.h"
#include "symbols/biclass.h"
#include "symbols/bidestroy.h"
#include "symbols/bipredef.h"
#include "symbols/zwbi_hooks.h"

namespace {

// Built-in types are not part of the sample's ObjectNo sequence, so their numbers are taken from
// the live type symbols.
int32_t TypeNumber(int32_t typeCode) { return BuiltinTypeSymbol(typeCode)->objectNumber; }

// A frame variable: its record up to the initializer byte.
void FrameVariableRecord(Golden& golden, const char* name, int32_t number, int32_t typeCode,
                         int32_t size, int32_t typeNumber, uint32_t flags, int32_t offset) {
  // The chained calls append in sequence, so their order is the order of the fields in the record.
  golden.Head(name, number, kSymbolVariable, typeCode, size)
      .Levels(kScopeProcedure, kStorageFrame)
      .TypeByNumber(typeNumber)
      .NoDimensions()
      .Flags(0, 0, flags)
      .I32(offset)
      .I32(offset)  // the offset again
      .Byte(0);     // no initializer
}

TEST_F(ImageTest, GoldenBytesOfTheSampleModule) {
  BiSymbol* sample = BuildSample();
  const Image image = Write(sample);
  Remove(sample);

  Golden header;
  const std::string charset = CodePageCharsetName();
  // The length is given because the literal contains zero bytes; without it the string would end
  // at the first one.
  std::string blob("\x40\x00\x01\x00\x01\x00\x01\x00", 8);  // 64-bit pointers, 1, 1, 1
  blob += charset;
  header.Blob(blob.data(), blob.size()).Text("Sample").I32(0).I32(3);

  Golden symbols;
  // The module record.
  int32_t defTypes[26] = {};
  defTypes['I' - 'A'] = kTypeInteger;
  symbols.Head("Sample", ObjectNo(1), kSymbolModule, 0, 0)
      .Levels(kScopeModule, kStorageNone)
      .NoType()
      .NoDimensions()
      .Flags(0, 0, 0)
      .Blob(defTypes, sizeof defTypes)
      .I32(1)   // labels in use
      .I32(16)  // label capacity
      .Text("Again")
      .I32(1)             // code position
      .I32(ObjectNo(11))  // its scope, Move
      .Byte(5)            // its byte
      .Bits(0, 1)         // the module's byte
      .Bits(1, 1)         // Option Explicit
      .Bits(0, 6)
      .CloseBits();
  symbols.I32(0);  // class objects
  symbols.I32(0);  // globals
  // The six are Point, Move, Total, count, Greeting and Limit. The members x and y, the parameters
  // dx and p and the local i are written inside their owners' records and are not counted.
  symbols.I32(6);  // module symbols: the types table first
  // The size follows from the members: x takes bytes 0 to 3, y needs alignment 8 and so takes 8 to
  // 15, which makes 16.
  symbols.Head("Point", ObjectNo(2), kSymbolType, kTypeUserType, 16)
      .Levels(kScopeModule, kStorageNone)
      .NoType()
      .NoDimensions()
      .Flags(3, 1, 0)
      .I32(8)   // alignment
      .I32(2);  // members
  symbols.Head("x", ObjectNo(3), kSymbolTypeMember, kTypeLong, 4)
      .Levels(0, 0)
      .TypeByNumber(TypeNumber(kTypeLong))
      .NoDimensions()
      .Flags(0, 0, 0)
      .I32(0);  // offset
  symbols.Head("y", ObjectNo(4), kSymbolTypeMember, kTypeDouble, 8)
      .Levels(0, 0)
      .TypeByNumber(TypeNumber(kTypeDouble))
      .NoDimensions()
      .Flags(0, 0, 0)
      .I32(8);
  // Then the other names, bucket by bucket: Move, Total, count, Greeting, Limit.
  symbols.Head("Move", ObjectNo(11), kSymbolProcedure, kTypeNone, 0)
      .Levels(kScopeModule, kStorageNone)
      .NoType()
      .NoDimensions()
      .Flags(7, 0, kFlagDefined)
      .I32(2);  // parameters
  // Offsets in the frame: dx takes 4 bytes at 0, and p is passed by reference, so its slot is an
  // 8-byte pointer, aligned to 8. It ends at 16, where the local i starts; i takes 2 bytes, giving
  // the frame size of 18 written below.
  FrameVariableRecord(symbols, "dx", ObjectNo(12), kTypeLong, 4, TypeNumber(kTypeLong),
                      kFlagDefined, 0);
  // The record gives the size of the type, 16, and not that of the pointer in the frame. The type
  // is named by number, which works because Point was written earlier.
  FrameVariableRecord(symbols, "p", ObjectNo(13), kTypeUserType, 16, ObjectNo(2),
                      kFlagDefined | kFlagByRef, 8);
  symbols
      .I32(1)    // locals
      .I32(18)   // frame size
      .I32(0)    // result offset
      .Text("")  // handler object
      .Text("")  // handler event
      .I32(0);   // a local written here
  FrameVariableRecord(symbols, "i", ObjectNo(14), kTypeInteger, 2, TypeNumber(kTypeInteger),
                      kFlagDefined, 16);
  // The third word is the procedure's own object number. The second line record has code index 3,
  // which is the return instruction.
  const int32_t code[] = {kOpProcedureEntry, 0, ObjectNo(11), kOpReturn};
  const LineRecord lines[] = {{8, 0, 0, 0}, {9, 0, 3, 0}};
  symbols.I32(1).I32(4).I32(6).I32(2).Blob(code, sizeof code).Blob(lines, sizeof lines);
  // A module variable uses two numbers, one for the symbol and the next for its storage: 7 and 8
  // here, 9 and 10 for count.
  symbols.Head("Total", ObjectNo(7), kSymbolVariable, kTypeDouble, 8)
      .Levels(kScopeProgram, kStoragePublic)
      .TypeByNumber(TypeNumber(kTypeDouble))
      .NoDimensions()
      .Flags(0, 0, kFlagDefined | kFlagPublicDeclared)
      .ModuleStorage(ObjectNo(8))
      .Byte(0);  // no initializer
  symbols.Head("count", ObjectNo(9), kSymbolVariable, kTypeInteger, 2)
      .Levels(kScopeModule, kStorageModule)
      .TypeByNumber(TypeNumber(kTypeInteger))
      .NoDimensions()
      .Flags(6, 0, kFlagDefined)
      .ModuleStorage(ObjectNo(10))
      .Byte(0);
  symbols.Head("Greeting", ObjectNo(6), kSymbolConstant, kTypeString, 16)
      .Levels(kScopeModule, kStorageNone)
      .NoType()
      .NoDimensions()
      .Flags(0, 0, 0)
      .I32(3)  // byte length, then the text again
      .Blob("abc", 3);
  symbols.Head("Limit", ObjectNo(5), kSymbolConstant, kTypeLong, 4)
      .Levels(kScopeModule, kStorageNone)
      .TypeByNumber(TypeNumber(kTypeLong))
      .NoDimensions()
      .Flags(0, 0, 0)
      .I32(42);

  // The size is asserted before the chunks are indexed. FirstDifference gives a text, so a failure
  // shows where the bytes part.
  ASSERT_EQ(image.size(), 2u);
  EXPECT_EQ(FirstDifference(image[0], header.bytes()), "equal");
  EXPECT_EQ(FirstDifference(image[1], symbols.bytes()), "equal");
}

// Comparing whole images catches anything the reader drops or alters. A field that the writer
// itself leaves out would go unnoticed here; the test of the golden bytes covers that.
TEST_F(ImageTest, WrittenReadAndWrittenAgainGivesTheSameBytes) {
  BiSymbol* sample = BuildSample();
  const Image first = Write(sample);
  Remove(sample);
  BiSymbol* read = nullptr;
  ASSERT_EQ(Read(first, &read), 0) << failure_;
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(WriteAgain(read), first);
  Remove(read);
}

TEST_F(ImageTest, ReadModuleHasItsSymbolsStorageAndCode) {
  BiSymbol* sample = BuildSample();
  const Image image = Write(sample);
  Remove(sample);
  BiSymbol* module = nullptr;
  // The third argument makes the module come back under another name, while its object number
  // stays the one in the image.
  ASSERT_EQ(Read(image, &module, "Renamed"), 0) << failure_;
  EXPECT_STREQ(module->name, "Renamed");
  EXPECT_EQ(module->program, Program());
  EXPECT_EQ(FindModuleSymbol(Program(), "Renamed"), module);
  EXPECT_EQ(ObjectSymbol(ObjectNo(1)), module);
  EXPECT_TRUE(module->kindWords.module.optionFlags & kOptionExplicit);
  EXPECT_EQ(module->kindWords.module.defTypes['I' - 'A'], kTypeInteger);

  // Makes the restored module the current scope for the lookups by name that follow.
  SymbolScopeState().currentScope = module;
  BiSymbol* count = FindNameInModule(module, "count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->storageClass, kStorageModule) << "a private variable stays private";
  EXPECT_EQ(ObjectStorage(ObjectNo(10)), count->kindWords.variable.storage);
  BiSymbol* total = FindNameInModule(module, "Total");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->storageClass, kStoragePublic);
  EXPECT_EQ(ObjectStorage(ObjectNo(8)), total->kindWords.variable.storage);

  BiSymbol* greeting = FindNameInModule(module, "Greeting");
  ASSERT_NE(greeting, nullptr);
  BiString text;
  // The constant's value is raw bytes, so it is copied out instead of being read through a cast
  // pointer. The copy shares the text with the constant, which still owns it; it must not be freed
  // here.
  std::memcpy(&text, greeting->kindWords.constant.value, sizeof text);
  EXPECT_EQ(std::string(text.text, text.length), "abc");

  BiSymbol* point = FindTypeName("Point", nullptr, module, -1);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->module, module);
  // Members are chained through sibling in declaration order, so the one after x is y.
  const BiSymbol* y = point->kindWords.type.typeMembers->sibling;
  EXPECT_EQ(y->kindWords.typeMember.offset, 8);
  EXPECT_EQ(y->parent, point);

  BiSymbol* move = FindNameInModule(module, "Move");
  ASSERT_NE(move, nullptr);
  const ProcedureWords& words = move->kindWords.procedure;
  ASSERT_NE(words.code, nullptr);
  EXPECT_EQ(words.code->wordCount, 4);
  EXPECT_EQ(words.code->lines[1].codeIndex, 3);
  // The image names the parameter's type by number, and it must resolve to the very Point restored
  // from the same image, not to a copy.
  EXPECT_EQ(words.parameters->sibling->typeSymbol, point);
  EXPECT_EQ(words.locals->parent, move);
  const LabelRecord* label = module->kindWords.module.labels[0];
  EXPECT_STREQ(label->name, "Again");
  EXPECT_EQ(label->scope, move) << "the label's scope came after it and was bound at the end";
  Remove(module);
}

TEST_F(ImageTest, DeclarationHookHearsOfRestoredSymbolsOnceTheReadIsDone) {
  BiSymbol* sample = BuildSample();
  const Image image = Write(sample);
  Remove(sample);
  // Static, so that the lambda can use it without a capture; one with a capture could not be
  // turned into a plain function pointer. It is cleared below because it would keep its contents
  // if the test ran again in the same process.
  static std::vector<std::string> heard;
  heard.clear();
  SetDeclarationHooks(
      [](const char* name, BiSymbol* symbol) {
        heard.push_back(name);
        // A symbol with this flag set is passed over by DestroySymbol, so without this line the
        // restored symbols would outlive Remove.
        symbol->flags &= ~kFlagDeclaredToHost;
      },
      nullptr);
  BiSymbol* module = nullptr;
  ASSERT_EQ(Read(image, &module), 0) << failure_;
  // The hooks are global state and are taken out as soon as the read is over, before anything else
  // declares symbols.
  SetDeclarationHooks(nullptr, nullptr);
  // The order is that of the records in the image. The type Point, the parameters and the local i
  // are not announced.
  EXPECT_EQ(heard, (std::vector<std::string>{"Move", "Total", "count", "Greeting", "Limit"}));
  Remove(module);
}

TEST_F(ImageTest, ModuleWithoutSymbolsWritesEmptyCounts) {
  BiSymbol* module = EnterModule("Empty");
  Number(module);
  const Image image = Write(module);
  Remove(module);
  ASSERT_EQ(image.size(), 2u);
  const Bytes& symbols = image[1];
  // Makes sure that stepping back 12 bytes from the end stays inside the chunk. Those bytes are
  // the three 4-byte counts that close it when there are no symbols.
  ASSERT_GE(symbols.size(), 12u);
  const Bytes counts(symbols.end() - 12, symbols.end());
  EXPECT_EQ(counts, Bytes(12, 0)) << "class objects, globals and module symbols all 0";
  BiSymbol* read = nullptr;
  ASSERT_EQ(Read(image, &read), 0) << failure_;
  EXPECT_EQ(WriteAgain(read), image);
  Remove(read);
}

TEST_F(ImageTest, NullModuleGivesOneEmptyChunk) {
  ChunkStream stream;
  WriteModuleSymbols(nullptr, stream);
  // The stream gets one chunk of length 0, which is not the same as having no chunk at all.
  EXPECT_EQ(stream.ChunkCount(), 1u);
  EXPECT_EQ(stream.ChunkLength(0), 0u);
  stream.Free(true);
}

// Constants by type code: each value's bytes, and back.
TEST_F(ImageTest, ConstantValuesRoundTripInTheirEncodings) {
  // In each case make fills the raw 16-byte value as it lies in memory, and expect gives the bytes
  // it should have in the image.
  struct Case {
    const char* what;
    int32_t typeCode;
    std::function<void(unsigned char*)> make;
    std::function<void(Golden&)> expect;
  };
  const std::vector<Case> cases = {
      {"Integer", kTypeInteger,
       [](unsigned char* v) {
         int16_t n = -2;
         std::memcpy(v, &n, 2);
       },
       [](Golden& g) { g.I16(-2); }},
      {"Long", kTypeLong,
       [](unsigned char* v) {
         int32_t n = 70000;
         std::memcpy(v, &n, 4);
       },
       [](Golden& g) { g.I32(70000); }},
      {"Single", kTypeSingle,
       [](unsigned char* v) {
         // 1.5 is 1.1 in binary with exponent 0, so the stored exponent is 127 and the top
         // fraction bit is set: 0x3FC00000.
         float f = 1.5f;
         std::memcpy(v, &f, 4);
       },
       [](Golden& g) { g.I32(0x3FC00000); }},
      {"Double", kTypeDouble,
       [](unsigned char* v) {
         // As a 64-bit pattern 2.5 is 0x4004000000000000. The low half comes first, so the
         // expected words are 0 and 0x40040000.
         double d = 2.5;
         std::memcpy(v, &d, 8);
       },
       [](Golden& g) { g.I32(0).I32(0x40040000); }},
      {"Currency", kTypeCurrency,
       [](unsigned char* v) {
         // Currency is a 64-bit integer scaled by 10000, so 12345 stands for 1.2345. It is kept as
         // the integer, with no conversion that could round it.
         int64_t c = 12345;
         std::memcpy(v, &c, 8);
       },
       [](Golden& g) {
         const int64_t c = 12345;
         g.Blob(&c, 8);
       }},
      {"empty String", kTypeString,
       [](unsigned char* v) {
         BiString s{SharedEmptyText(), 0, 0};
         std::memcpy(v, &s, 16);
       },
       [](Golden& g) { g.I32(0); }},
      {"Variant Long", kTypeVariant,
       [](unsigned char* v) {
         // A Variant goes out as four 32-bit words. The type tag is in the first and the data
         // starts at byte 8, so -7 is the third word.
         VARIANT x{};
         x.vt = VT_I4;
         x.lVal = -7;
         std::memcpy(v, &x, 16);
       },
       [](Golden& g) { g.I32(VT_I4).I32(0).I32(-7).I32(0); }},
      {"Variant text, no pointer", kTypeVariant,
       [](unsigned char* v) {
         // The two words of the pointer are written as 0, since an address means nothing in
         // another run and would make images of the same module differ. The text follows: two
         // UTF-16 units, 4 bytes.
         VARIANT x{};
         x.vt = VT_BSTR;
         x.bstrVal = SysAllocString(u"hi");
         std::memcpy(v, &x, 16);
       },
       [](Golden& g) { g.I32(VT_BSTR).I32(0).I32(0).I32(0).Blob(u"hi", 4); }},
      {"Variant Null", kTypeVariant,
       [](unsigned char* v) {
         VARIANT x{};
         x.vt = VT_NULL;
         std::memcpy(v, &x, 16);
       },
       [](Golden& g) { g.I32(VT_NULL).I32(0).I32(0).I32(0); }},
  };
  for (const Case& c : cases) {
    // Aligned to 8 because the buffer is later treated as a VARIANT, which has 8-byte members.
    alignas(8) unsigned char value[16] = {};
    c.make(value);
    ChunkStream out;
    // The writer appends to an existing chunk, so an empty one has to be pushed first.
    out.PushChunk(nullptr, 0);
    WriteConstantValue(out, c.typeCode, value);
    Golden expected;
    c.expect(expected);
    const Bytes written = ChunkOf(out, 0);
    EXPECT_EQ(written, expected.bytes()) << c.what;

    ChunkStream in;
    // The input stream works on the vector's own bytes, so the vector must outlive it, and the
    // stream is later freed with false to leave them alone.
    in.PushChunk(reinterpret_cast<char*>(const_cast<uint8_t*>(written.data())),
                 static_cast<uint32_t>(written.size()));
    in.SelectChunk(0);
    alignas(8) unsigned char back[16] = {};
    ReadConstantValue(in, c.typeCode, back);
    // The value read back is written again and the bytes compared, not the memory: strings hold
    // pointers, and these differ between two equal values.
    ChunkStream again;
    again.PushChunk(nullptr, 0);
    WriteConstantValue(again, c.typeCode, back);
    EXPECT_EQ(ChunkOf(again, 0), written) << c.what;
    // A Variant may own a string, and the read made a second one, so both copies have to be
    // cleared.
    if (c.typeCode == kTypeVariant) {
      ClearVariant(reinterpret_cast<VARIANT*>(value));
      ClearVariant(reinterpret_cast<VARIANT*>(back));
    }
    out.Free(true);
    again.Free(true);
    in.Free(false);
  }
}

TEST_F(ImageTest, ProgramHeaderKeepsTheModuleBufferCounts) {
  ChunkStream out;
  out.PushChunk(nullptr, 0);
  // The counts are 2 for each module, matching the two chunks that a module's image has in the
  // tests above.
  WriteProgramHeader(out, {"Orders", {2, 2}});
  const Bytes bytes = ChunkOf(out, 0);
  out.Free(true);
  ChunkStream in;
  in.PushChunk(reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data())),
               static_cast<uint32_t>(bytes.size()));
  in.SelectChunk(0);
  const ProgramImageHeader header = ReadProgramHeader(in);
  in.Free(false);
  EXPECT_EQ(header.name, "Orders");
  EXPECT_EQ(header.moduleBufferCounts, (std::vector<int32_t>{2, 2}));
}

// A Static local stays on its procedure's list, named there by number, and at
// module level under its module-level name.
TEST_F(ImageTest, StaticLocalIsBoundToItsProcedureByNumber) {
  BiSymbol* module = EnterModule("Statics");
  Number(module);
  BiSymbol* tally = Declare("Tally", kSymbolProcedure);
  Number(tally);
  tally->typeCode = kTypeNone;
  tally->flags |= kFlagDefined;
  // The scope is opened so that the next Declare makes a local of Tally. It is closed again, and
  // the module's scope restored, before the module is written.
  EnterDeclarationScope(tally, kScopeProcedure);
  BiSymbol* hits = Declare("hits", kSymbolVariable);
  Number(hits);
  hits->typeCode = kTypeLong;
  hits->typeSymbol = BuiltinTypeSymbol(kTypeLong);
  hits->size = 4;
  hits->kindWords.variable.storageNumber = nextNumber_++;
  SetStorageClass(kStorageModule, hits);
  CloseProcedureScope(tally);
  EnterDeclarationScope(module, kScopeModule);
  // Made from the procedure's name and the variable's own, so that two procedures can each have a
  // Static of the same name at module level.
  ASSERT_STREQ(hits->name, "_Tally_hits");
  ASSERT_TRUE(hits->flags & kFlagLocal);

  const Image image = Write(module);
  Remove(module);
  BiSymbol* read = nullptr;
  ASSERT_EQ(Read(image, &read), 0) << failure_;
  BiSymbol* readTally = FindNameInModule(read, "Tally");
  BiSymbol* readHits = FindNameInModule(read, "_Tally_hits");
  ASSERT_NE(readTally, nullptr);
  ASSERT_NE(readHits, nullptr);
  // One symbol is reached two ways, by its module-level name and through the procedure's list. A
  // second copy on the list would fail here.
  EXPECT_EQ(readTally->kindWords.procedure.locals, readHits);
  EXPECT_STREQ(readHits->kindWords.variable.declaredName, "hits");
  EXPECT_NE(readHits->kindWords.variable.storage, nullptr);
  EXPECT_EQ(WriteAgain(read), image);
  Remove(read);
}

TEST_F(ImageTest, RoutineWithoutLibraryComesBackUnderExtName) {
  BiSymbol* module = EnterModule("Routines");
  Number(module);
  // No library name is set on this routine, and that is what makes it come back renamed.
  BiSymbol* chime = Declare("Chime", kSymbolRoutine);
  Number(chime);
  chime->typeCode = kTypeNone;
  const Image image = Write(module);
  Remove(module);

  BiSymbol* read = nullptr;
  ASSERT_EQ(Read(image, &read), 0) << failure_;
  EXPECT_EQ(FindNameInModule(read, "Chime"), nullptr);
  BiSymbol* renamed = FindNameInModule(read, "$ExtChime");
  ASSERT_NE(renamed, nullptr);
  // The object number stays with the symbol, so a reference by number still arrives although a
  // lookup of the old name finds nothing. The old name is kept as the alias.
  EXPECT_EQ(ObjectSymbol(ObjectNo(2)), renamed);
  EXPECT_STREQ(renamed->kindWords.routine.aliasName, "Chime");
  EXPECT_EQ(renamed->kindWords.routine.libraryName, nullptr);
  Remove(read);
}

// A native procedure is bound through the native run-time services by its
// name, and its entry registered under its stored number. One written among
// the module's names is the module's own (a service its embedded SQL
// calls): it goes with the module, as when it was compiled.
TEST_F(ImageTest, NativeProcedureIsBoundToItsRunTimeService) {
  // The first argument is the count of module symbols, here the one record that the function
  // appends.
  const auto image = HandImage(1, [](Golden& g) {
    g.Record("NativeBeep", ObjectNo(2), kSymbolNative, kTypeNone, 0, kFlagExternal, 1, 0)
        .I32(0)            // parameters
        .Byte(1)           // calling value
        .I32(ObjectNo(3))  // entry number
        .Byte(0);          // no registry function
  });
  BiSymbol* module = nullptr;
  ASSERT_EQ(Read(image, &module), 0) << failure_;
  BiSymbol* native = ObjectSymbol(ObjectNo(2));
  ASSERT_NE(native, nullptr);
  void* entry = reinterpret_cast<void*>(&NativeBeep);
  // The image holds a number and no address; the address is found by name when the image is read,
  // and the stored number is then bound to it.
  EXPECT_EQ(native->kindWords.native.entry, entry);
  EXPECT_EQ(native->kindWords.native.entryNumber, ObjectNo(3));
  EXPECT_EQ(ObjectEntry(ObjectNo(3)), entry);
  EXPECT_EQ(native->module, module);
  RemoveAll(module);
  EXPECT_EQ(ObjectEntry(ObjectNo(3)), nullptr);
}

// A type in reference form that the program has under another number
// already stands behind it: lookups keep finding the earlier one, while
// the p-code of the image reaches the one it names by number.
TEST_F(ImageTest, ReferenceTypeOfAKnownNameStandsBehindIt) {
  BiSymbol* keeper = EnterModule("Keeper");
  // This earlier type is made by hand at program level and linked with RelinkName, so it is
  // already in the types table when the image arrives.
  BiSymbol* widget = NewSymbol("Widget", kSymbolType);
  widget->typeCode = kTypeAddress;
  widget->size = TypeSize(kTypeAddress);
  widget->program = keeper->program;
  widget->scopeLevel = kScopeProgram;
  RelinkName(widget);
  // No module symbols and one global, which is the record in reference form.
  const Image withGlobal = HandImage(0, nullptr, nullptr, 1, [](Golden& g) {
    g.Byte(kRecordReference)
        .Text("Widget")
        .I32(ObjectNo(2))
        .I32(0)
        .Byte(1)
        .I32(kSymbolType)
        .I32(kTypeAddress)
        .I32(8)
        .NoType()
        .NoDimensions()
        .Bits(0, 1)  // flag bits 2, 5 and 11
        .Bits(0, 1)
        .Bits(0, 1)
        .CloseBits();
  });
  BiSymbol* module = nullptr;
  ASSERT_EQ(Read(withGlobal, &module), 0) << failure_;
  BiSymbol* read = ObjectSymbol(ObjectNo(2));
  ASSERT_NE(read, nullptr);
  EXPECT_NE(read, widget);
  EXPECT_TRUE(read->flags & kFlagExternal);
  SymbolScopeState().currentScope = module;
  // Both types match the name. The earlier one is found because the restored one was linked
  // directly behind it in the bucket, as the next check shows.
  EXPECT_EQ(FindTypeName("Widget", nullptr, module, -1), widget);
  EXPECT_EQ(widget->next, read);
  RemoveAll(module);
  // No module owns this type, so it is destroyed by hand. That happens before Keeper is removed,
  // because a program goes with its last module.
  DestroySymbol(widget);
  Remove(keeper);
}

// A global written again in a later save pass is the global the program
// has: the second module's record is read and let go, and both modules
// share the one symbol.
TEST_F(ImageTest, GlobalReadAgainIsSharedByBothModules) {
  // The first call creates the type and stores it through the pointer; the second finds it set and
  // uses it again. Both variables thus refer to one symbol with one number.
  auto buildUser = [this](const char* moduleName, const char* variableName, BiSymbol** gadget) {
    BiSymbol* module = EnterModule(moduleName);
    Number(module);
    if (!*gadget) {
      *gadget = NewSymbol("Gadget", kSymbolType);
      Number(*gadget);
      (*gadget)->typeCode = kTypeAddress;
      (*gadget)->size = TypeSize(kTypeAddress);
      (*gadget)->kindWords.type.alignment = 8;
      (*gadget)->program = module->program;
      (*gadget)->scopeLevel = kScopeProgram;
      RelinkName(*gadget);
    }
    BiSymbol* variable = Declare(variableName, kSymbolVariable);
    Number(variable);
    variable->typeCode = kTypeAddress;
    variable->typeSymbol = *gadget;
    variable->size = TypeSize(kTypeAddress);
    variable->kindWords.variable.storageNumber = nextNumber_++;
    SetStorageClass(kStorageModule, variable);
    return module;
  };
  BiSymbol* gadget = nullptr;
  BiSymbol* first = buildUser("First", "a", &gadget);
  BiSymbol* second = buildUser("Second", "b", &gadget);
  const int32_t gadgetNumber = gadget->objectNumber;
  const Image firstImage = Write(first);
  // Written as a further pass, so this image carries the type's record as well and could be read
  // without the first.
  const Image secondImage = WriteAgain(second);
  Remove(first);
  Remove(second);
  // The type belongs to the program and survives the removal of both modules. It has to go too, or
  // the first read would meet the old symbol instead of making one from the record.
  RemoveAll(nullptr);

  BiSymbol* firstRead = nullptr;
  BiSymbol* secondRead = nullptr;
  ASSERT_EQ(Read(firstImage, &firstRead), 0) << failure_;
  BiSymbol* shared = ObjectSymbol(gadgetNumber);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(Read(secondImage, &secondRead), 0) << failure_;
  // The same address as before the second read: the number was not bound anew to another symbol.
  EXPECT_EQ(ObjectSymbol(gadgetNumber), shared);
  SymbolScopeState().currentScope = secondRead;
  EXPECT_EQ(FindNameInModule(secondRead, "b")->typeSymbol, shared);
  // Counts every match in the bucket chain, since a lookup by name would stop at the first and
  // hide a duplicate.
  int gadgets = 0;
  for (BiSymbol* type = SymbolNameTables().types[NameBucket("Gadget")]; type; type = type->next)
    gadgets += NamesEqual(type->name, "Gadget");
  EXPECT_EQ(gadgets, 1) << "the record read again is no second Gadget";
  // The shared type must outlive this module, because the first one still uses it. The last call
  // then takes the type along.
  Remove(secondRead);
  RemoveAll(firstRead);
}

}  // namespace
