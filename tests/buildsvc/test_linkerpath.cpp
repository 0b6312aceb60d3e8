// The build service's linker path (USELINKER): the library linked from the
// stub objects, compared with the one the patcher makes; failures that
// leave the target and the temporary directory as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "buildsvc/elftemplate.h"
#include "buildsvc/remotebuild.h"
#include "buildsvc/serverlink.h"
#include "stubs/stubslots.h"
#include "tests/buildsvc/buildservice_fixture.h"
#include "tests/buildsvc/stub_fixture.h"

namespace {

// What a procedure library shows the loader: its exports, its name, the
// adapter it needs (the C library and the like depend on how the template
// was linked) and where it looks for it.
struct LibraryFace {
  std::vector<std::string> exported;
  std::string soname;
  std::vector<std::string> adapter;
  std::string runpath;
  bool operator==(const LibraryFace&) const = default;
};

void PrintTo(const LibraryFace& face, std::ostream* out) {
  auto list = [out](const std::vector<std::string>& names) {
    for (const std::string& name : names) *out << " " << name;
  };
  *out << "exports";
  list(face.exported);
  *out << "; soname " << face.soname << "; adapter";
  list(face.adapter);
  *out << "; run path " << face.runpath;
}

LibraryFace FaceOf(const std::string& bytes) {
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  ElfTemplate elf;
  std::string why;
  EXPECT_TRUE(ReadElfTemplate(image, &elf, &why)) << why;
  LibraryFace face{ExportedNames(image), DynamicString(image, elf.soname), {}, DynamicString(image, elf.runpath)};
  std::sort(face.exported.begin(), face.exported.end());
  for (uint64_t offset : elf.needed) {
    std::string needed = DynamicString(image, int64_t(offset));
    if (needed.starts_with("libKorvine")) face.adapter.push_back(needed);
  }
  return face;
}

class LinkerPathTest : public BuildServiceTest {
protected:
  void SetUp() override {
    if (!DefaultLinkerRuns()) GTEST_SKIP() << kNoLinkerNote;
    BuildServiceTest::SetUp();
  }
  void TearDown() override {
    unsetenv("USELINKER");
    BuildServiceTest::TearDown();
  }

  BuildAnswer Build(const char* linker, RequestBuilder& request, bool udf = false) {
    if (linker != nullptr)
      setenv("USELINKER", linker, 1);
    else
      unsetenv("USELINKER");
    return CallBuildService(request, udf);
  }

  std::string Library() { return ReadFile(target_ + "/libmylib.so"); }
};

TEST_F(LinkerPathTest, LinksTheLibraryThePatcherMakes) {
  request_.Set(kRequestModules, "a.bas|b.bas");
  request_.Set(kRequestEntries, "main other");
  request_.AddFile(kMainSource);
  request_.AddFile("Sub other(a As String, b As Long, ind() As Integer, ca As Ca)\nEnd Sub\n");
  BuildAnswer answer = Build(nullptr, request_);
  ASSERT_EQ(answer.code, 0) << answer.message;
  const LibraryFace patched = FaceOf(Library());
  ASSERT_EQ(patched.exported, (std::vector<std::string>{"main", "other"}));
  ASSERT_EQ(patched.adapter, std::vector<std::string>{"libKorvine2.so"});
  const auto temporaries = Listing(directory_);

  answer = Build("1", request_);
  ASSERT_EQ(answer.code, 0) << answer.message;
  EXPECT_EQ(answer.message, "Server Library Build is successful!");
  EXPECT_EQ(Listing(target_), (std::vector<std::string>{"a.bas", "b.bas", "libmylib.so", "mylib.bof"}));
  std::string library = Library();
  EXPECT_EQ(FaceOf(library), patched);
  // Linked, not patched: no slot of the template is in it.
  EXPECT_EQ(library.find(STUB_BLOCK_PLACEHOLDER_PREFIX), std::string::npos);
  for (const char* entry : {"main", "other"}) {
    std::string block = "~0" + target_ + "#" + entry + "#a|b\n#mylib";
    EXPECT_NE(library.find(block + std::string(1, '\0')), std::string::npos) << entry;
  }
  // The objects, the export list and their directory are gone.
  EXPECT_EQ(Listing(directory_), temporaries);
}

// A function of 2 to 90 arguments is linked; one of fewer is refused
// before anything is made.
TEST_F(LinkerPathTest, TakesFunctionsOfTwoToNinetyArguments) {
  auto function = [](int arguments) {
    std::string source = "Function triple(";
    for (int i = 0; i < arguments; ++i)
      source += (i > 0 ? ", a" : "a") + std::to_string(i) + (i == 0 ? " As String" : " As Long");
    return source + ") As Long\n  triple = 3\nEnd Function\n";
  };
  struct Case {
    int arguments;
    int32_t code;
    const char* says;
  };
  const Case cases[] = {
      {3, 0, "3#100#~0"},
      {90, 0, "90#10"},
      {1, 1556, "UDF BASIC function with at least 2 arguments required"},
  };
  const auto temporaries = Listing(directory_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    RequestBuilder request = request_;
    request.Set(kRequestEntries, "triple");
    request.AddFile(function(c.arguments));
    unlink((target_ + "/libmylib.so").c_str());
    BuildAnswer answer = Build("cc", request, true);
    EXPECT_EQ(answer.code, c.code) << answer.message;
    if (c.code == 0) {
      EXPECT_NE(Library().find(c.says), std::string::npos);
      EXPECT_EQ(FaceOf(Library()).exported, std::vector<std::string>{"triple"});
    } else {
      EXPECT_EQ(answer.message.rfind(c.says, 0), 0u) << answer.message;
      EXPECT_EQ(Library(), "");
    }
    EXPECT_EQ(Listing(directory_), temporaries);
  }
}

// The build entry signs at most 90 parameters, so the upper bound shows
// only when the library is made from such a signature.
TEST_F(LinkerPathTest, RefusesASignatureOfOneOrOverNinetyArguments) {
  RemoteBuildJob job;
  job.linker = "cc";
  job.objectTemplate = SERVER_DIRECTORY "/bin/zeltroda.o";
  job.adapterDirectory = SERVER_DIRECTORY "/dll";
  job.target = target_;
  job.library = "mylib";
  job.compileList = {target_ + "/a.bas"};
  job.entries = {"first", "second"};
  job.userFunction = true;
  const auto temporaries = Listing(directory_);
  for (auto [count, code] : {std::pair{1, 1556}, std::pair{91, 1559}}) {
    SCOPED_TRACE(count);
    job.signatures.assign(2, EntrySignature{});
    job.signatures[0].parameterCount = 2;
    std::fill_n(job.signatures[0].stringFlags, 2, '0');
    job.signatures[1].parameterCount = count;
    std::fill_n(job.signatures[1].stringFlags, std::min(count, 90), '0');
    std::string message;
    EXPECT_EQ(RemoteBuild(job, &message), code) << message;
    EXPECT_EQ(message, code == 1556 ? "UDF BASIC function with at least 2 arguments required"
                                    : "UDF with more than 90 arguments not supported in TQ5");
    EXPECT_TRUE(Listing(target_).empty());
    EXPECT_EQ(Listing(directory_), temporaries);
  }
}

// A linker that is missing or fails gives 1570: the library built before
// stays as it was, and nothing is left in the temporary directory.
TEST_F(LinkerPathTest, ALinkerThatIsMissingOrFailsLeavesTheLibraryAsItWas) {
  request_.AddFile(kMainSource);
  BuildAnswer answer = Build(nullptr, request_);
  ASSERT_EQ(answer.code, 0) << answer.message;
  const std::string before = Library();
  const auto temporaries = Listing(directory_);
  struct Case {
    const char* linker;
    const char* says;
  };
  for (const Case& c : {Case{"/nonexistent/cc", "the linker /nonexistent/cc cannot be started"},
                        Case{"tq5-no-such-linker", "cannot be started"}, Case{"false", "failed (status 1)"}}) {
    SCOPED_TRACE(c.linker);
    // The reply begins with the reason, which is printed too.
    testing::internal::CaptureStdout();
    answer = Build(c.linker, request_);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer.code, 1570);
    EXPECT_NE(answer.message.find(c.says), std::string::npos) << answer.message;
    EXPECT_LT(answer.message.find(c.says), answer.message.find('\n')) << answer.message;
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_EQ(Library(), before);
    EXPECT_EQ(Listing(target_), (std::vector<std::string>{"a.bas", "libmylib.so", "mylib.bof"}));
    EXPECT_EQ(Listing(directory_), temporaries);
  }
}

// Each linked entry runs with its own block and its own state, as a
// patched slot does: the calls go to a fake adapter, in a process of their
// own.
TEST(LinkedEntries, EachRunsWithItsOwnBlock) {
  if (!DefaultLinkerRuns()) GTEST_SKIP() << kNoLinkerNote;
  struct Case {
    StubKind kind;
    const char* object;
    std::vector<StubEntry> entries;
    std::vector<std::string> probe;  // calls the second entry
    const char* shows;
  };
  const Case cases[] = {
      {StubKind::kStoredProcedure, SERVER_DIRECTORY "/bin/sptarget.o",
       {{"first", "~0/srv#first#a\n#calls"}, {"second", "~0/srv#second#a\n#calls"}},
       {"procedure", "second", "2"},
       "spstub2 ~0/srv#second#a\n#calls sum \\d+\n"},
      {StubKind::kUserFunction, SERVER_DIRECTORY "/bin/zeltroda.o",
       {{"first", "1#1#~0/srv#first#a\n#calls"}, {"second", "2#01#~0/srv#second#a\n#calls"}},
       {"function", "second", "i:7", "s:abc"},
       "InterpPcode calls [12] rest ~0/srv#second#a\n#calls"},
  };
  for (const Case& c : cases) {
    std::string target = ScratchDirectory("linked");
    std::string message;
    ASSERT_EQ(LinkInto(ServerLink{"cc", c.object, FakeAdapterLibrary(c.kind, "calls", c.entries)}, target, &message),
              0)
        << message;
    const std::string library = target + "/libcalls.so";
    EXPECT_EQ(RunProbe(library, {"load", "first", "second", StubSlotName(c.kind, 1)}), "found first\nfound second\n");
    std::string output = RunProbe(library, c.probe);
    std::regex shows(c.shows);
    EXPECT_EQ(std::distance(std::sregex_iterator(output.begin(), output.end(), shows), std::sregex_iterator()), 2)
        << output;
    EXPECT_EQ(output.find("#first#"), std::string::npos) << output;
  }
}

// With user debugging the library needs the adapter under its own name,
// else under its second name, whichever the linker recorded.
TEST_F(LinkerPathTest, NeedsTheAdapterUnderTheNameThePatcherGives) {
  for (bool userDebugging : {false, true}) {
    SCOPED_TRACE(userDebugging);
    StubLibrary library{StubKind::kStoredProcedure, "mylib", SERVER_DIRECTORY "/dll", userDebugging,
                        {{"main", "~0"}}};
    std::string patched = ScratchDirectory("patched");
    std::string linked = ScratchDirectory("linked");
    std::string message;
    ASSERT_EQ(PatchInto(KAVROMIN_TEMPLATE, patched, library, &message), 0) << message;
    ASSERT_EQ(LinkInto(ServerLink{"cc", SERVER_DIRECTORY "/bin/sptarget.o", library}, linked, &message),
              0)
        << message;
    LibraryFace face = FaceOf(ReadFile(linked + "/libmylib.so"));
    EXPECT_EQ(face, FaceOf(ReadFile(patched + "/libmylib.so")));
    EXPECT_EQ(face.adapter, std::vector<std::string>{userDebugging ? "libKorvinel.so" : "libKorvine2.so"});
  }
}

// A stub object unlike the built ones is refused as a whole before the
// linker runs, and nothing is written in the target.
TEST(StubObject, AnObjectUnlikeTheBuiltOnesIsRefused) {
  std::ifstream file(SERVER_DIRECTORY "/bin/sptarget.o", std::ios::binary);
  const std::vector<uint8_t> good{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(good.empty());
  auto overwrite = [](const std::string& text, char c) {
    return [text, c](std::vector<uint8_t>& f) {
      auto found = std::search(f.begin(), f.end(), text.begin(), text.end());
      ASSERT_NE(found, f.end()) << text;
      *found = static_cast<uint8_t>(c);
    };
  };
  struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
  };
  const Damage damages[] = {
      {"a shared object", [](auto& f) { f[16] = ET_DYN; }},
      {"cut short", [](auto& f) { f.resize(f.size() / 2); }},
      {"entry placeholder missing", overwrite(StubSlotName(StubKind::kStoredProcedure, 1), 'x')},
      {"block placeholder missing", overwrite(STUB_BLOCK_PLACEHOLDER(1), '%')},
  };
  StubLibrary library{StubKind::kStoredProcedure, "mylib", SERVER_DIRECTORY "/dll", false, {{"main", "~0"}}};
  for (const Damage& damage : damages) {
    std::vector<uint8_t> image = good;
    damage.apply(image);
    std::string object = ScratchDirectory("object") + "/sptarget.o";
    std::ofstream(object, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    std::string target = ScratchDirectory("target");
    std::string message;
    EXPECT_EQ(LinkInto(ServerLink{"cc", object, library}, target, &message), 1573)
        << damage.what << ": " << message;
    EXPECT_EQ(std::system(("rmdir '" + target + "'").c_str()), 0) << damage.what << ": something was written";
  }
  std::string message;
  EXPECT_EQ(LinkInto(ServerLink{"cc", "/nonexistent/sptarget.o", library}, ScratchDirectory("none"), &message),
            1545);
}

TEST(LinkerProgram, IsCcForOneOrOnAndElseTheValue) {
  EXPECT_EQ(LinkerProgram("1"), "cc");
  EXPECT_EQ(LinkerProgram("on"), "cc");
  EXPECT_EQ(LinkerProgram("/usr/bin/ld.gold"), "/usr/bin/ld.gold");
  EXPECT_EQ(LinkerProgram("clang"), "clang");
}

}  // namespace
