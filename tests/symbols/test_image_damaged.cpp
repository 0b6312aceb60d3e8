#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "platform/oleauto.h"

// Damaged and hostile images: each read fails with a reason and leaves the
// symbol tables, the object table and the heap as they were.

namespace {

bool SlotFree(int32_t number) {
  return !ObjectAt(number, kObjectSymbol) && !ObjectAt(number, kObjectStorage) &&
         !ObjectAt(number, kObjectEntry);
}

// The code of an empty Sub of that object number: its header and Return.
void EmptySubCode(Golden& g, int32_t number) {
  const int32_t code[] = {kOpProcedureEntry, 0, number, kOpReturn};
  g.I32(1).I32(4).I32(6).I32(0).Blob(code, sizeof code).Blob("", 0);
}

// Sub S(ByVal n As Long) with a local i As Integer and an empty body; the
// frame a compile gives it is n at 0, i at 4, 6 bytes.
struct FrameLayout {
  int32_t parameterOffset = 0;
  int32_t localOffset = 4;
  int32_t localSize = 2;
  int32_t frameSize = 6;
};

void SubWithFrame(Golden& g, const FrameLayout& frame) {
  const int32_t integerType = BuiltinTypeSymbol(kTypeInteger)->objectNumber;
  const int32_t longType = BuiltinTypeSymbol(kTypeLong)->objectNumber;
  g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0, kFlagDefined).I32(1);
  g.Head("n", ObjectNo(3), kSymbolVariable, kTypeLong, 4)
      .Levels(kScopeProcedure, kStorageFrame)
      .TypeByNumber(longType)
      .NoDimensions()
      .Flags(0, 0, kFlagDefined)
      .I32(frame.parameterOffset)
      .I32(frame.parameterOffset)
      .Byte(0);
  g.I32(1).I32(frame.frameSize).I32(0).Text("").Text("").I32(0);
  g.Head("i", ObjectNo(4), kSymbolVariable, kTypeInteger, frame.localSize)
      .Levels(kScopeProcedure, kStorageFrame)
      .TypeByNumber(integerType)
      .NoDimensions()
      .Flags(0, 0, kFlagDefined | kFlagLocal)
      .I32(frame.localOffset)
      .I32(frame.localOffset)
      .Byte(0);
  EmptySubCode(g, ObjectNo(2));
}

class DamagedImageTest : public ImageTest {
protected:
  // Reads the image, which must fail and leave nothing of itself behind.
  void ExpectFailure(const Image& image, const std::string& reason, const std::string& what) {
    const int64_t blocks = ZuLiveBlockCount();
    const int64_t strings = SysLiveStringCount();
    const int32_t modules = ModuleCount();
    BiSymbol* module = reinterpret_cast<BiSymbol*>(1);
    EXPECT_EQ(Read(image, &module), -1) << what;
    EXPECT_EQ(module, nullptr) << what;
    EXPECT_NE(failure_.find(reason), std::string::npos) << what << ": " << failure_;
    EXPECT_EQ(ZuLiveBlockCount(), blocks) << what;
    EXPECT_EQ(SysLiveStringCount(), strings) << what;
    EXPECT_EQ(ModuleCount(), modules) << what;
    for (int32_t number = kFirstNumber; number < kFirstNumber + kNumbersUsed; ++number)
      EXPECT_TRUE(SlotFree(number)) << what << ": object " << number;
  }

  // Reads the image, which may hold or fail; a module read is removed
  // again with all it keeps. Either way nothing is left behind.
  bool ReadAndRemove(const Image& image, const std::string& what) {
    const int64_t blocks = ZuLiveBlockCount();
    BiSymbol* module = nullptr;
    const int32_t result = Read(image, &module);
    RemoveAll(module);
    EXPECT_EQ(ZuLiveBlockCount(), blocks) << what << " " << result << " " << failure_;
    for (int32_t number = kFirstNumber; number < kFirstNumber + kNumbersUsed; ++number)
      EXPECT_TRUE(SlotFree(number)) << what << ": object " << number;
    return result == 0;
  }

  Image Sample() {
    BiSymbol* sample = BuildSample();
    Image image = Write(sample);
    Remove(sample);
    nextNumber_ = kFirstNumber;
    return image;
  }
};

TEST_F(DamagedImageTest, EveryTruncationFails) {
  const Image image = Sample();
  for (size_t buffer = 0; buffer < image.size(); ++buffer) {
    for (size_t length = 0; length < image[buffer].size(); ++length) {
      Image cut = image;
      cut[buffer].resize(length);
      ExpectFailure(cut, "",
                    "buffer " + std::to_string(buffer) + " cut to " + std::to_string(length));
    }
  }
}

// A flipped byte may still make an image (a name, a line number, a code
// word); it may never make the reader crash, leak or leave anything behind.
TEST_F(DamagedImageTest, FlippedBytesFailOrReadCleanly) {
  const Image image = Sample();
  int failures = 0;
  for (uint8_t pattern : {0xFF, 0x01, 0x80}) {
    for (size_t at = 0; at < image[1].size(); ++at) {
      Image flipped = image;
      flipped[1][at] ^= pattern;
      if (!ReadAndRemove(flipped, "byte " + std::to_string(at))) ++failures;
    }
  }
  EXPECT_GT(failures, 0);
}

TEST_F(DamagedImageTest, ImageOfAnotherPointerWidthOrCodePageIsRefused) {
  Image image = Sample();
  image[0] = HeaderBuffer("Sample", 32, CodePageCharsetName());
  ExpectFailure(image, "32-bit pointers", "32-bit image");
  image[0] = HeaderBuffer("Sample", 64, std::string("X-") + CodePageCharsetName());
  ExpectFailure(image, "written in code page \"X-", "another code page");
  Image shortHeader = Sample();
  Golden header;
  header.Blob("\x40\x00\x01\x00", 4).Text("Sample").I32(0).I32(3);
  shortHeader[0] = header.bytes();
  ExpectFailure(shortHeader, "header is damaged", "short header blob");
}

TEST_F(DamagedImageTest, ModuleNameOrObjectNumbersInUseAreRefused) {
  const Image image = Sample();
  BiSymbol* sample = BuildSample();
  const int64_t blocks = ZuLiveBlockCount();
  BiSymbol* module = nullptr;
  EXPECT_EQ(Read(image, &module), -1);
  EXPECT_NE(failure_.find("has a module named Sample"), std::string::npos) << failure_;
  EXPECT_EQ(Read(image, &module, "Other"), -1);
  EXPECT_NE(failure_.find("9001, which is in use"), std::string::npos) << failure_;
  EXPECT_EQ(ZuLiveBlockCount(), blocks);
  EXPECT_EQ(ObjectSymbol(ObjectNo(1)), sample) << "the module there is left alone";
  Remove(sample);
}

struct HandCase {
  const char* what;
  int32_t members;
  std::function<void(Golden&)> write;
  const char* reason;
};

// Records made by hand, each damaged in one way.
const std::vector<HandCase>& HandCases() {
  constexpr int32_t kHuge = 0x7FFFFFFF;
  static const std::vector<HandCase> cases = {
      {"a program record", 1, [](Golden& g) { g.Record("P", ObjectNo(2), kSymbolProgram, 0, 0); },
       "has the kind 1"},
      {"a keyword record", 1, [](Golden& g) { g.Record("K", ObjectNo(2), kSymbolKeyword, 0, 0); },
       "has the kind 12"},
      {"a namespace record", 1,
       [](Golden& g) { g.Record("N", ObjectNo(2), kSymbolNamespace, 0, 0); }, "has the kind 13"},
      {"a second module", 1, [](Golden& g) { g.Record("M", ObjectNo(2), kSymbolModule, 0, 0); },
       "has the kind 2"},
      {"a type on a class's member list", 1,
       [](Golden& g) {
         g.Record("C", ObjectNo(2), kSymbolType, kTypeObject, 8)
             .I32(8)  // alignment
             .I32(8)  // instance size
             .I32(1);
         g.Record("T", ObjectNo(3), kSymbolType, kTypeAddress, 8);
       },
       "the record T has the kind 3 here"},
      {"an unknown kind", 1, [](Golden& g) { g.Record("U", ObjectNo(2), 99, 0, 0); },
       "has the kind 99"},
      {"a form byte of 2", 1, [](Golden& g) { g.Byte(2); }, "has the form 2"},
      {"a has-parent byte of 2", 1,
       [](Golden& g) { g.Byte(0).Text("c").I32(ObjectNo(2)).I32(0).Byte(2); },
       "has-parent byte is 2"},
      {"record number 0", 1, [](Golden& g) { g.Record("c", 0, kSymbolConstant, kTypeLong, 4); },
       "object number 0"},
      {"a predefined number", 1,
       [](Golden& g) { g.Record("c", 17, kSymbolConstant, kTypeLong, 4); }, "object number 17"},
      {"a number past the cap", 1,
       [](Golden& g) { g.Record("c", kMaxImageObjectNumber + 1, kSymbolConstant, kTypeLong, 4); },
       "object number"},
      {"a negative number", 1, [](Golden& g) { g.Record("c", -5, kSymbolConstant, kTypeLong, 4); },
       "object number -5"},
      {"one number twice", 2,
       [](Golden& g) {
         g.Record("a", ObjectNo(2), kSymbolConstant, kTypeLong, 4).I32(1);
         g.Record("b", ObjectNo(2), kSymbolConstant, kTypeLong, 4).I32(2);
       },
       "9002, which is in use"},
      {"an owner outside the class-object table", 1,
       [](Golden& g) { g.Byte(0).Text("c").I32(ObjectNo(2)).I32(1); }, "class object 1"},
      {"a size past the cap", 1,
       [](Golden& g) { g.Record("c", ObjectNo(2), kSymbolVariable, 0, kMaxImageStorageBytes + 1); },
       "the size"},
      {"a type record of type code 4", 1,
       [](Golden& g) { g.Record("T", ObjectNo(2), kSymbolType, kTypeInteger, 2); }, "type code 4"},
      {"a Variant constant of type 9", 1,
       [](Golden& g) {
         g.Record("C", ObjectNo(2), kSymbolConstant, kTypeVariant, 16).I32(9).I32(0).I32(0).I32(0);
       },
       "Variant constant has the type 9"},
      {"a Variant text with a pointer", 1,
       [](Golden& g) {
         g.Record("C", ObjectNo(2), kSymbolConstant, kTypeVariant, 16).I32(8).I32(0).I32(1).I32(0);
       },
       "holds a pointer"},
      {"a Variant text of odd length", 1,
       [](Golden& g) {
         g.Record("C", ObjectNo(2), kSymbolConstant, kTypeVariant, 16)
             .I32(8)
             .I32(0)
             .I32(0)
             .I32(0)
             .Blob("abc", 3);
       },
       "odd byte length"},
      {"a constant of type code 5", 1,
       [](Golden& g) { g.Record("C", ObjectNo(2), kSymbolConstant, kTypeInt32, 4).I32(1); },
       "type code 5"},
      {"a String constant of another length", 1,
       [](Golden& g) {
         g.Record("S", ObjectNo(2), kSymbolConstant, kTypeString, 16).I32(3).Blob("ab", 2);
       },
       "String constant of 3 bytes holds 2"},
      {"a Currency constant of 4 bytes", 1,
       [](Golden& g) {
         g.Record("Y", ObjectNo(2), kSymbolConstant, kTypeCurrency, 8).Blob("abcd", 4);
       },
       "Currency constant holds 4"},
      {"two frame offsets that differ", 1,
       [](Golden& g) {
         g.Record("v", ObjectNo(2), kSymbolVariable, kTypeLong, 4, kFlagDefined, 4, kStorageFrame)
             .I32(8)
             .I32(16);
       },
       "two offsets of v differ"},
      {"a pending initializer", 1,
       [](Golden& g) {
         g.Record("v", ObjectNo(2), kSymbolVariable, kTypeLong, 4, kFlagInitializerPending, 2, 2);
       },
       "has the flags"},
      {"a module variable held in place", 1,
       [](Golden& g) {
         g.Record("v", ObjectNo(2), kSymbolVariable, kTypeLong, 4, kFlagArrayInPlace, 2, 2).I32(0);
       },
       "v is held in place outside an object or Type"},
      {"a module variable with a stored value", 1,
       [](Golden& g) {
         g.Record("v", ObjectNo(2), kSymbolVariable, kTypeLong, 4, kFlagStoredValue, 2, 2);
       },
       "has the flags"},
      {"a predefined origin", 1,
       [](Golden& g) {
         g.Record("c", ObjectNo(2), kSymbolConstant, kTypeLong, 4,
                  WithSymbolOrigin(0, kOriginPredefined));
       },
       "has the flags"},
      {"an initializer on a variable that is not defined", 1,
       [](Golden& g) {
         g.Record("v", ObjectNo(2), kSymbolVariable, kTypeLong, 4, 0, 2, kStorageMember)
             .I32(0)
             .Byte(1);
       },
       "initializer mark 1"},
      {"a type that is the module", 1,
       [](Golden& g) {
         g.Head("c", ObjectNo(2), kSymbolConstant, kTypeLong, 4)
             .Levels(2, 0)
             .TypeByNumber(ObjectNo(1));
       },
       "is no type"},
      {"a type that is not there", 1,
       [](Golden& g) {
         g.Head("c", ObjectNo(2), kSymbolConstant, kTypeLong, 4)
             .Levels(2, 0)
             .TypeByNumber(ObjectNo(99));
       },
       "is no type"},
      {"dimensions on a constant", 1,
       [](Golden& g) {
         g.Head("c", ObjectNo(2), kSymbolConstant, kTypeLong, 4)
             .Levels(2, 0)
             .NoType()
             .Byte(1)
             .I32(1);
       },
       "has 1 dimensions"},
      {"parameters of a procedure that is not defined", 1,
       [](Golden& g) { g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0).I32(1); },
       "counts 1 parameters"},
      {"code of a procedure that is not defined", 1,
       [](Golden& g) {
         g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0)
             .ProcedureHead(0)
             .I32(1);  // code
       },
       "code mark 1"},
      {"a huge word count", 1,
       [](Golden& g) {
         g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0, kFlagDefined)
             .ProcedureHead(0)
             .I32(1)
             .I32(kHuge)
             .I32(6)
             .I32(0)
             .Blob("\1\0\0\0", 4)
             .Blob("", 0);
       },
       "counts 2147483647 words"},
      {"line records out of order", 1,
       [](Golden& g) {
         const int32_t code[] = {1, 2};
         const LineRecord lines[] = {{1, 0, 1, 0}, {2, 0, 0, 0}};
         g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0, kFlagDefined)
             .ProcedureHead(0)
             .I32(1)
             .I32(2)
             .I32(6)
             .I32(2)
             .Blob(code, sizeof code)
             .Blob(lines, sizeof lines);
       },
       "out of order"},
      {"code in a directive record", 1,
       [](Golden& g) {
         g.Record("$Dir", ObjectNo(2), kSymbolCodeBlock, kTypeLong, 4).Byte(2).I32(0).Byte(1);
       },
       "code mark 1"},
      {"an unknown directive kind", 1,
       [](Golden& g) { g.Record("$Dir", ObjectNo(2), kSymbolCodeBlock, 0, 0).Byte(5); },
       "directive kind 5"},
      {"a native service that is not known", 1,
       [](Golden& g) {
         g.Record("NoSuchService", ObjectNo(2), kSymbolNative, kTypeNone, 0, kFlagExternal, 1, 0)
             .I32(0)            // parameters
             .Byte(1)           // calling value
             .I32(ObjectNo(3))  // entry number
             .Byte(0);          // no registry function
       },
       "native run-time service NoSuchService is not known"},
      {"a library on a routine of the program's own", 1,
       [](Golden& g) {
         g.Record("Beep", ObjectNo(2), kSymbolRoutine, kTypeNone, 0).I32(0).Text("kernel").Text("");
       },
       "names a library"},
      {"a huge module symbol count", kHuge,
       [](Golden& g) { g.Record("c", ObjectNo(2), kSymbolConstant, kTypeLong, 4).I32(1); }, ""},
      {"a huge member count", 1,
       [](Golden& g) {
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 8).I32(8).I32(kHuge);
       },
       ""},
      {"a huge parameter count", 1,
       [](Golden& g) {
         g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0, kFlagDefined).I32(kHuge);
       },
       ""},
      {"a reference record inside a full one", 1,
       [](Golden& g) {
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 8)
             .I32(8)
             .I32(1)
             .Byte(kRecordReference);
       },
       "in the reference form inside"},
      {"a member outside its Type", 1,
       [](Golden& g) {
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 8).I32(8).I32(1);
         g.Record("m", ObjectNo(3), kSymbolTypeMember, 0, 8, 0, 0, 0).I32(4);
       },
       "does not fit the Type T"},
      {"a Type member misaligned for its type", 1,
       [](Golden& g) {
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 16).I32(8).I32(1);
         g.Record("m", ObjectNo(3), kSymbolTypeMember, kTypeDouble, 8, 0, 0, 0).I32(4);
       },
       "does not fit the Type T"},
      {"a Type aligned below its member", 1,
       [](Golden& g) {
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 8).I32(4).I32(1);
         g.Record("m", ObjectNo(3), kSymbolTypeMember, kTypeDouble, 8, 0, 0, 0).I32(0);
       },
       "does not fit the Type T"},
      {"a Type that holds itself", 1,
       [](Golden& g) {
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 8).I32(8).I32(1);
         g.Head("m", ObjectNo(3), kSymbolTypeMember, kTypeUserType, 8)
             .Levels(0, 0)
             .TypeByNumber(ObjectNo(2))
             .NoDimensions()
             .Flags(0, 0, 0)
             .I32(0);
       },
       "does not fit the Type T"},
      {"array bounds beyond the array's data", 1,
       [](Golden& g) {
         g.Head("a", ObjectNo(2), kSymbolVariable, kTypeArray, 8)
             .Levels(2, kStorageModule)
             .TypeByNumber(BuiltinTypeSymbol(kTypeLong)->objectNumber)
             .Byte(1)
             .I32(1)
             .I32(0)
             .I32(100)
             .I32(4)
             .Flags(0, 0, kFlagDefined)
             .ModuleStorage(ObjectNo(3));
       },
       "cannot have storage"},
      {"a Type larger than its members", 1,
       [](Golden& g) {
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 0x40000).I32(8).I32(1);
         g.Record("m", ObjectNo(3), kSymbolTypeMember, kTypeDouble, 8, 0, 0, 0).I32(0);
       },
       "larger than its members"},
      {"array data beyond the array's bounds", 1,
       [](Golden& g) {
         g.Head("a", ObjectNo(2), kSymbolVariable, kTypeArray, 13)
             .Levels(2, kStorageModule)
             .TypeByNumber(BuiltinTypeSymbol(kTypeLong)->objectNumber)
             .Byte(1)
             .I32(1)
             .I32(0)
             .I32(3)
             .I32(4)
             .Flags(0, 0, kFlagDefined)
             .ModuleStorage(ObjectNo(3));
       },
       "cannot have storage"},
      {"a Double of 4 bytes", 1,
       [](Golden& g) {
         g.Record("d", ObjectNo(2), kSymbolVariable, kTypeDouble, 4, kFlagDefined, 2,
                  kStorageModule)
             .ModuleStorage(ObjectNo(3));
       },
       "cannot have storage"},
      {"storage under a number in use", 1,
       [](Golden& g) {
         g.Record("d", ObjectNo(2), kSymbolVariable, kTypeDouble, 8, kFlagDefined, 2,
                  kStorageModule)
             .ModuleStorage(ObjectNo(1));
       },
       "9001, which is in use"},
      {"a local that is bound elsewhere but is no local", 2,
       [](Golden& g) {
         g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0, kFlagDefined)
             .ProcedureHead(1)
             .BoundLocal(ObjectNo(3))
             .I32(0);  // no code
         g.Record("c", ObjectNo(3), kSymbolConstant, kTypeLong, 4).I32(1);
       },
       "cannot be bound there"},
      {"more storage than one read may take", 2,
       [](Golden& g) {
         constexpr int32_t kHalf = (kMaxImageStorageBytes >> 1) + 1;
         for (int32_t i = 0; i < 2; ++i) {
           g.Record("v", ObjectNo(2 + 2 * i), kSymbolVariable, 0, kHalf, kFlagDefined, 2,
                    kStorageModule)
               .ModuleStorage(ObjectNo(3 + 2 * i))
               .Byte(0);
         }
       },
       "cannot have storage"},
      {"records nested too deeply", 1,
       [](Golden& g) {
         // A member whose Type is written inside it, whose member's is too, ...
         g.Record("T", ObjectNo(2), kSymbolType, kTypeUserType, 8).I32(8).I32(1);
         for (int32_t level = 0; level < 80; ++level) {
           const int32_t number = ObjectNo(3) + 2 * level;
           g.Head("m", number, kSymbolTypeMember, kTypeUserType, 8)
               .Levels(0, 0)
               .Byte(1)
               .I32(number + 1)
               .Byte(1);
           g.Record("T", number + 1, kSymbolType, kTypeUserType, 8).I32(8).I32(1);
         }
       },
       "nest deeper than 64"},
      {"a type of the module without the module as its parent", 1,
       [](Golden& g) {
         g.Byte(kRecordFull).Text("T").I32(ObjectNo(2)).I32(0).Byte(0);
         g.I32(kSymbolType).I32(kTypeUserType).I32(0);
         g.Levels(2, 0).NoType().NoDimensions().Flags(0, 0, 0).I32(8).I32(0);
       },
       "the type T of the module is not its child"},
      {"a Type member among the module's symbols", 1,
       [](Golden& g) { g.Record("m", ObjectNo(2), kSymbolTypeMember, kTypeLong, 4).I32(0); },
       "the record m has the kind 9 here"},
      {"a Type member among a procedure's parameters", 1,
       [](Golden& g) {
         g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0, kFlagDefined).I32(1);
         g.Record("m", ObjectNo(3), kSymbolTypeMember, kTypeLong, 4).I32(0);
       },
       "the record m has the kind 9 here"},
      {"a local of 34 bytes as Integer", 1,
       [](Golden& g) { SubWithFrame(g, {.localSize = 34, .frameSize = 38}); },
       "the local i of S does not fit its type"},
      {"a local far outside the frame", 1,
       [](Golden& g) { SubWithFrame(g, {.localOffset = 0x100000}); },
       "the local i of S lies outside its frame"},
      {"a local across the end of the frame", 1,
       [](Golden& g) { SubWithFrame(g, {.localOffset = 6}); }, "lies outside its frame"},
      {"a by-value parameter outside the frame", 1,
       [](Golden& g) { SubWithFrame(g, {.parameterOffset = 8}); },
       "the local n of S lies outside its frame"},
      {"a misaligned parameter", 1, [](Golden& g) { SubWithFrame(g, {.parameterOffset = 2}); },
       "the local n of S lies outside its frame"},
      {"a local inside a parameter's slot", 1,
       [](Golden& g) { SubWithFrame(g, {.localOffset = 2, .frameSize = 4}); },
       "the local i of S shares its slot with another"},
      {"a local on a parameter's slot", 1,
       [](Golden& g) { SubWithFrame(g, {.localOffset = 0, .frameSize = 4}); },
       "of S shares its slot with another"},
      {"a frame far larger than its locals", 1,
       [](Golden& g) { SubWithFrame(g, {.frameSize = kHuge}); },
       "has a frame of 2147483647 bytes where its locals need 6"},
      {"an external procedure, which would outlive the module with its Static bound there", 2,
       [](Golden& g) {
         // The procedure is external, so the program's; its Static belongs
         // to the module.
         g.Record("S", ObjectNo(2), kSymbolProcedure, kTypeNone, 0, kFlagDefined | kFlagExternal)
             .ProcedureHead(1)
             .BoundLocal(ObjectNo(3))
             .I32(0);
         g.Record("_S_n", ObjectNo(3), kSymbolVariable, kTypeLong, 4, kFlagDefined | kFlagLocal, 2,
                  kStorageModule)
             .ModuleStorage(ObjectNo(4), "n")
             .Byte(0);
       },
       "the external record S of the module is no class or name the program imports"},
  };
  return cases;
}

TEST_F(DamagedImageTest, DamagedRecordsFail) {
  for (const HandCase& c : HandCases())
    ExpectFailure(HandImage(c.members, c.write), c.reason, c.what);
}

// Besides types, a program keeps past its modules only the names it
// imported from the class registry. Any other global is refused: a
// procedure (with code that would run unchecked as no module's), or a code
// block that names the module as its parent, which outlived the module and
// left a pointer to it behind.
TEST_F(DamagedImageTest, GlobalsThatAreNoImportsAreRefused) {
  const Image procedure = HandImage(0, nullptr, nullptr, 1, [](Golden& g) {
    g.Byte(kRecordFull).Text("G").I32(ObjectNo(2)).I32(0).Byte(0);  // no parent
    g.I32(kSymbolProcedure).I32(kTypeNone).I32(0);
    g.Levels(kScopeProgram, kStoragePublic).NoType().NoDimensions().Flags(0, 0, kFlagDefined);
    g.ProcedureHead(0);  // no parameters, no locals
    const int32_t code[] = {kOpProcedureEntry, 0, ObjectNo(2), kOpLoadFrameLong, 0, kOpReturn};
    g.I32(1).I32(6).I32(6).I32(0).Blob(code, sizeof code).Blob("", 0);
  });
  ExpectFailure(procedure, "the global G is no name the program imports", "global procedure");
  const Image codeBlock = HandImage(0, nullptr, nullptr, 1, [](Golden& g) {
    g.Byte(kRecordFull).Text("").I32(ObjectNo(2)).I32(0).Byte(1);  // the module as parent
    g.I32(kSymbolCodeBlock).I32(kTypeNone).I32(0);
    g.Levels(kScopeModule, kStorageNone).NoType().NoDimensions().Flags(0, 0, 0);
    g.Byte(0).I32(0).Byte(0);  // directive kind 0, no letters, no code
  });
  ExpectFailure(codeBlock, "is no name the program imports", "global code block");
}

// Restoring a _CString constant and removing its module leaves no block.
TEST_F(DamagedImageTest, CStringConstantGoesWithItsModule) {
  const Image image = HandImage(1, [](Golden& g) {
    g.Record("C", ObjectNo(2), kSymbolConstant, kTypeCString, 8).Text("abc");
  });
  EXPECT_TRUE(ReadAndRemove(image, "_CString constant")) << failure_;
}

TEST_F(DamagedImageTest, LabelWhoseScopeIsNotThereFails) {
  const Image image = HandImage(0, nullptr, [](Golden& g) {
    g.I32(1).I32(16).Text("Again").I32(0).I32(ObjectNo(99)).Byte(0);
  });
  ExpectFailure(image, "scope of the label Again, object 9099", "label scope");
  const Image tooMany = HandImage(0, nullptr, [](Golden& g) { g.I32(0x7FFFFFFF).I32(0x7FFFFFFF); });
  ExpectFailure(tooMany, "", "huge label count");
}

// The hand-made module itself reads, so the failures above come from
// their damage.
TEST_F(DamagedImageTest, HandMadeModuleReads) {
  EXPECT_TRUE(ReadAndRemove(
      HandImage(
          1, [](Golden& g) { g.Record("c", ObjectNo(2), kSymbolConstant, kTypeLong, 4).I32(1); }),
      "hand-made module"))
      << failure_;
}

}  // namespace

namespace {

// The module image inside a program image file (the test host's format:
// each buffer a 32-bit length and its bytes, the program header first).
Image ModuleOfProgramFile(const std::string& path) {
  Image buffers;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return buffers;
  uint32_t length = 0;
  while (std::fread(&length, sizeof length, 1, file) == 1) {
    Bytes buffer(length);
    if (length && std::fread(buffer.data(), 1, length, file) != length) break;
    buffers.push_back(std::move(buffer));
  }
  std::fclose(file);
  if (!buffers.empty()) buffers.erase(buffers.begin());
  return buffers;
}

// The object numbers in use above the predefined ones.
std::vector<int32_t> NumbersInUse() {
  std::vector<int32_t> numbers;
  for (int32_t number = kPredefinedObjectNumbers + 1; number < objecttable::g_capacity; ++number)
    if (!SlotFree(number)) numbers.push_back(number);
  return numbers;
}

// Program images the image fuzz target found, each once a memory fault when
// it ran; the load check refuses them now.
//   me_parameter_by_reference: a property's Me marked as passed by
//   reference, so its code loads an object from a slot that holds an address.
// The others change one word of code (or a variable's record) so that an
// instruction takes a cell or a place as a kind of value it does not hold:
// a String read through a by-reference Integer, a number or a freed cell
// taken as an object reference, a Variant or a String, a value taken as an
// address, or an object's address moved off its members. Run, each read or
// freed a wild pointer or leaked what it held. Of the later ones, one moves
// an array's address off the array whose bounds an element address with
// constant bounds counts, one makes an object smaller than its class, one
// stores a Type's value over a value of another Type, and one marks a
// destructor's Me as passed by reference, so that the run-time's call of it
// takes an address as the object.
//   string_stored_into_another_class: a program of two classes whose first
//   String member store names the object variable of the other class, of
//   no String member and a smaller instance.
//   member_without_storage: a class's String member without the mark of
//   storage, so an instance's teardown kept the text it held.
//   array_local_marked_me: a local dynamic array marked as the local "Me",
//   which a return leaves alone, so its data outlived the run.
//   object_local_of_a_sub_marked_me: the object local of a Sub, at the
//   offset where a constructor keeps its Me, marked as "Me": the Nothing a
//   Set stored there was never let go.
//   statement_leaves_cells: a StoreElement changed to a LoadElement leaves
//   two cells on the stack past its statement; an error that stopped a
//   later statement freed that statement's values counted from the wrong
//   base and left a Variant behind.
//   resumed_statement_takes_cells: a statement that takes cells an earlier
//   one left; after a trapped error the run goes on with the stack cut
//   back to the frame, so the statement popped below the stack's start,
//   over the header of its block, which was then never freed.
//   local_on_the_object_slot: a constructor's local moved onto the slot of
//   the object it makes; its teardown dropped a wild object reference.
//   module_record_without_parent: the module's code block Main written
//   without a parent; the host held it with no module to let it go, so its
//   object number stayed in use and every later image of the process was
//   refused.
//   plain_built_in_through_general_call: a general call that names RTrim$,
//   whose routine takes its arguments as its slot lists them, not as the
//   call describes them: it read a cell that held no String as one.
//   redim_element_size_of_another_type: the ReDim that makes a local
//   array of a 64-byte Type with an element size of 65478, so that the
//   second element lay at a misaligned place; the return cleared its
//   String members there, and would have freed whatever pointer the bytes
//   made.
//   put_size_beyond_its_value: the size word of a Put of an Integer changed
//   from 2 to 33554434, so the Put read that many bytes from the Integer's
//   place.
//   long_passed_as_object_holder, long_passed_as_object: the type word of
//   the Long n passed by reference to a Declare'd Sub that adds to it
//   changed to that of an Object by reference (through an address-typed
//   holder, and itself): the call read the Long's 5 as an object
//   reference's address, and stored into the Long a reference made from
//   the number the Sub wrote, which nothing let go.
//   module_variable_of_no_type: flow_private_module with a module variable
//   that Fill names given a type that has no storage; the check of Fill's
//   load of it asked for that type's layout and ended the process with an
//   internal error.
//   external_procedure_of_the_module: the module's procedure Main marked
//   as external, which made it the program's: nothing let go of it when
//   the program went (it is no name the program imports), so its object
//   number stayed in use and every later image of the process was refused.
//   external_type_of_the_module: the same with the module's Type Middle,
//   which no program lets go of unless it is a class.
//   member_call_object_of_another_type: class_error_report with the call of
//   the console Print in Check made a member call, whose object (the top
//   cell) was the Print's Integer: the call ended the run with an internal
//   error before it took its arguments, and the text copied for the Print
//   was never freed.
//   member_marked_object_constant: destructor_chain_stack with the member
//   Counter of Node marked as a registry's object constant: each Node's
//   end gave its Tally back to a registry class instead of letting go of
//   it, so the Tally was never freed.
//   reference_address_inside_a_string: object_results_destroyed with the
//   address of MakeV's String n, passed on by reference to Make, taken 8
//   bytes into the String: Make read the String's length as its text.
//   input_length_beyond_its_string: locale_utf8_fixed_string_whole_characters
//   with the length of the String * 4 that Input # reads into made 131076:
//   the read filled that many bytes from the String's place.
//   line_input_variant_into_a_string: date_time_rounding with the TypeCode
//   of its Line Input # into the String text made a Variant's: the line
//   read became a Variant in the String's place, and the String then read
//   from there led nowhere (the fuzz target found it with a time.txt that
//   an earlier input had left).
//   method_object_not_marked_me: late_bound_omitted_argument with the Me of
//   Shape's Area no longer marked as Me and made a by-reference parameter:
//   a late-bound call of Area took the object's reference for the address
//   of one, and read past the instance's block.
//   basic_class_marked_external: constructor_stopped_by_error with its
//   class Failing marked as a registry class the program imports: the
//   class outlived its module, and the locals of its constructor, which
//   only the module lets go of, kept their object numbers when the program
//   went.
//   fixed_string_type_declared_to_host: fixed_string_arrays with the type of
//   its String * 3 marked as declared to the host, which a compile never
//   does: the host held the type for the program and never let it go, so
//   its object number stayed in use when the program went.
//   mirr_element_count_of_another_size: finance with the element size that
//   its "MIRR of 4 flows" divides the Double array's data size by made 3:
//   MIRR was handed 10 flows of a 4-element array and read past its data.
//   npv_count_of_another_array: finance with the element count of its NPV
//   taken from the 6-element boat while the flows are the 1-element one's
//   (written for the rule of the find above, as is the next).
//   irr_count_beyond_a_fixed_array: finance_arrays_held_in_place with the
//   constant count of a Type's 4 flows made 30000.
//   lset_size_beyond_its_record: LSet of a 16-byte record into the last
//   element of an array of 8-byte records, the target's size made 4000:
//   the copy wrote 8 bytes past the array's data (written for the rule of
//   the finds above).
//   erase_through_a_made_descriptor: not damaged, but compiled by an
//   earlier compiler: Erase of an object's fixed-size arrays took a
//   descriptor made over each array's storage, and cleared that as the
//   array (a crash).
//   control_array_made_over_objects: load_unload_objects with its Unload o
//   made an InitControlArray: a control array's descriptor was written
//   over the Object variables o and e, and e then led nowhere.
//   converted_argument_longer_than_its_string: calls_fixed_members_by_reference
//   with the length of a String * 2 element, passed by reference as a copy
//   of another type, made 2818050: the copy read that many bytes from it.
//   object_local_declared_of_a_number_type: string_stored_into_another_class
//   with its object variable b declared of the type Currency: the load
//   check then took b for an object of any class, and the String store
//   meant for the other class wrote past b's smaller instance.
TEST_F(DamagedImageTest, ImagesTheFuzzTargetFoundAreRefused) {
  const char* data = std::getenv("TQ5_TEST_DATA");
  ASSERT_NE(data, nullptr);
  const struct {
    const char* name;
    const char* reason;
  } found[] = {
      {"me_parameter_by_reference", "fails the load check"},
      {"element_value_by_reference", "a by-reference argument is not an address"},
      {"element_value_written_back", "a value is used as an address"},
      {"string_load_inside_element", "the element does not hold a value of this type"},
      {"type_larger_than_members", "larger than its members"},
      {"array_data_beyond_bounds", "cannot have storage of 53 bytes"},
      {"string_load_through_integer_reference", "the variable it names holds no value of this type"},
      {"reference_load_of_another_type", "the variable it names holds no value of this type"},
      {"number_used_as_address", "a value is used as an address"},
      {"number_taken_as_object", "takes an object reference from a cell that holds none"},
      {"object_from_a_number_cell", "takes an object reference from a cell that holds none"},
      {"freed_cell_taken_as_object", "takes an object reference from a cell that holds none"},
      {"format_picture_not_a_string", "takes a String from a cell that holds none"},
      {"number_taken_as_string", "takes a String from a cell that holds none"},
      {"call_result_taken_as_string", "takes a String from a cell that holds none"},
      {"string_taken_as_number", "takes a number from a cell that holds none"},
      {"variant_from_another_cell", "takes a Variant from a cell that holds none"},
      {"string_stored_at_instance_offset", "an address leads to no value of the type"},
      {"object_loaded_at_instance_offset", "an address leads to no value of the type"},
      {"member_without_storage", "the member mOwner does not fit the class Account"},
      {"array_local_marked_me", "the local a of Main is marked as Me"},
      {"element_address_off_its_array", "an element address leads into no array of its bounds"},
      {"instance_smaller_than_its_class", "a New makes an instance of another size than its class's"},
      {"type_stored_over_another_type", "a Type's value is stored where no value of its Type is"},
      {"method_object_by_reference", "a class method does not take an object of its class"},
      {"string_stored_into_another_class", "an address leads to no value of the type"},
      {"statement_leaves_cells", "a statement starts with values left on the stack"},
      {"resumed_statement_takes_cells", "a statement starts with values left on the stack"},
      {"local_on_the_object_slot", "the local Me of _new is marked as Me"},
      {"plain_built_in_through_general_call", "at word 47: bad operand"},
      {"module_record_without_parent", "the record Main of the module has no parent"},
      {"redim_element_size_of_another_type", "the code of Main fails the load check at word 9"},
      {"object_local_of_a_sub_marked_me", "the local f of Main is marked as Me"},
      {"put_size_beyond_its_value", "a record item's size is not its number's"},
      {"long_passed_as_object_holder", "an object argument by reference leads to no object reference"},
      {"long_passed_as_object", "an object argument by reference leads to no object reference"},
      {"module_variable_of_no_type", "the variable it names holds no value of this type there"},
      {"external_procedure_of_the_module", "the external record Main of the module is no class or name"},
      {"external_type_of_the_module", "the external record Middle of the module is no class or name"},
      {"member_call_object_of_another_type", "takes an object reference from a cell that holds none"},
      {"member_marked_object_constant", "the record Counter has the flags"},
      {"reference_address_inside_a_string", "an address leads into no value of the variable its reference"},
      {"input_length_beyond_its_string", "an input item's address leads to no value of its type and size"},
      {"line_input_variant_into_a_string", "an input item's address leads to no value of its type and size"},
      {"method_object_not_marked_me", "a class method does not take an object of its class"},
      {"basic_class_marked_external", "the registry class Failing has procedures of the program"},
      {"fixed_string_type_declared_to_host", "the record $Tmp_FixString_3 has the flags"},
      {"mirr_element_count_of_another_size",
       "an element count divides by another size than its array's element"},
      {"npv_count_of_another_array", "a routine's cash flows are counted past their array"},
      {"irr_count_beyond_a_fixed_array", "a routine's cash flows are counted past their array"},
      {"lset_size_beyond_its_record", "an LSet copies a record past its place"},
      {"erase_through_a_made_descriptor",
       "an array's address leads to no array like the one it names"},
      {"control_array_made_over_objects", "a control array is made where no array's descriptor is"},
      {"converted_argument_longer_than_its_string",
       "a converted argument's address leads to no value of its source type"},
      {"object_local_declared_of_a_number_type", "the local b of Main does not fit its type"},
  };
  for (const auto& image : found) {
    const Image module =
        ModuleOfProgramFile(std::string(data) + "/images/" + image.name + ".image");
    ASSERT_FALSE(module.empty()) << image.name;
    ExpectFailure(module, image.reason, image.name);
    // Read as a program reads its modules, their code checked once all
    // are read: a read that holds, and is then removed, leaves no object
    // number in use.
    const std::vector<int32_t> inUse = NumbersInUse();
    std::vector<const BiSymbol*> unchecked;
    BiSymbol* read = nullptr;
    if (Read(module, &read, nullptr, &unchecked) == 0) Remove(read);
    EXPECT_EQ(NumbersInUse(), inUse) << image.name;
  }
}

}  // namespace
