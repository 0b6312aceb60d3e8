#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/zidecl.h"
#include "engine/ziinterp_error.h"
#include "engine/ziprogram.h"
#include "foundation/bistringcell.h"
#include "foundation/zualloc.h"
#include "symbols/bisym.h"
#include "tests/engine/thread_fixture.h"

namespace {

// A module with a class whose method raises an error that nobody traps,
// and a class method named like the entry procedure.
constexpr const char* kShapes =
    "Class Square\n"
    "  Private mNext As Square\n"
    "  Function Area() As Long\n"
    "    Area = mNext.Area()\n"
    "  End Function\n"
    "  Sub Main()\n"
    "  End Sub\n"
    "End Class\n"
    "\n"
    "Sub Main()\n"
    "  Dim s As New Square, n As Long\n"
    "  n = s.Area()\n"
    "End Sub\n";

constexpr const char* kReport = "Object variable not set in module (Shapes) procedure (Area) line (4)";

std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

void FreeTemporary(char* text, uint32_t length) {
  if ((length & BiStringTemporary) && (length & BiStringLengthMask) != 0) ZuFree(text);
}

int32_t CaptureBox(char* text, uint32_t textLength, int32_t, char* title, uint32_t titleLength) {
  Boxes().emplace_back(text, textLength & BiStringLengthMask);
  FreeTemporary(text, textLength);
  FreeTemporary(title, titleLength);
  return 0;
}

enum class Road { Source, Image };

// The module compiled as a host loads it (preloaded, then loaded from its
// file), and on the image road archived and read back into a new program.
class ErrorReportRoadTest : public ThreadTest, public ::testing::WithParamInterface<Road> {
protected:
  void SetUp() override {
    ThreadTest::SetUp();
    Boxes().clear();
    ZuEngineServices services = ZuGetEngineServices();
    services.msgBoxRoutine = [] { return static_cast<BiMsgBoxRoutine>(CaptureBox); };
    ZuSetEngineServices(services);
  }

  ZiModuleDecl* LoadShapes() {
    // A directory of this process's own: CTest runs the roads side by side.
    const std::string directory = ::testing::TempDir() + "roads-" + std::to_string(getpid());
    std::filesystem::create_directories(directory);
    const std::string path = directory + "/Shapes.bas";
    std::ofstream(path) << kShapes;
    ZiModuleDecl* module = NewModule("Shapes");
    ZuPtrArray preloaded;
    module->Preload(preloaded, ZuString(kShapes));
    module->Load(ZuString(path.c_str()), nullptr, false);
    EXPECT_EQ(program_->Errors().Count(), 0) << FirstError();
    if (GetParam() == Road::Source) return module;

    ZuPtrArray buffers;
    BeginSavePass();
    EXPECT_EQ(program_->Archive(buffers, 1), 0);
    interp_->RemoveProgram(program_);
    program_ = interp_->CreateProgram({ZuString(), nullptr, buffers});
    FreeBuffers(buffers);
    EXPECT_NE(program_, nullptr);
    return program_ ? static_cast<ZiModuleDecl*>(program_->Child(0)) : nullptr;
  }
};

// The methods of a class defined in a module are the class's, not
// declarations of the module, whichever road the module came by.
TEST_P(ErrorReportRoadTest, ClassMethodsAreNoDeclarationsOfTheModule) {
  ZiModuleDecl* module = LoadShapes();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->FindMember(ZuString("Area")), nullptr);
  ZiDecl* entry = program_->FindEntry(ZuString("Main"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Parent(), module);
  EXPECT_EQ(entry->Symbol()->parent, module->Symbol()) << "the module's Main, not the method";
}

// The unhandled error of a class method names the module and the method,
// and is recorded against the module, on both roads alike.
TEST_P(ErrorReportRoadTest, AClassMethodsUnhandledErrorNamesItsModule) {
  ZiModuleDecl* module = LoadShapes();
  ASSERT_NE(module, nullptr);
  Run(program_->NewThread(), "Main");
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().front(), kReport);
  ASSERT_EQ(program_->Errors().Count(), 1);
  const auto* error = static_cast<const ZiError*>(program_->Errors().GetAt(0));
  EXPECT_EQ(error->Code(), 91);
  EXPECT_EQ(error->Location().Module(), module);
  EXPECT_EQ(error->Location().Line(), 4);
}

INSTANTIATE_TEST_SUITE_P(Roads, ErrorReportRoadTest, ::testing::Values(Road::Source, Road::Image),
                         [](const auto& info) {
                           return info.param == Road::Source ? "FromSource" : "FromImage";
                         });

}  // namespace
