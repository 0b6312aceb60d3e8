#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "broker/zynbase.h"
#include "calls/zbisearchlist.h"
#include "engine/ziinterp.h"
#include "tests/host/host_program.h"

// The host's code adapter is on the interpreter's search list: the console
// Print resolves while a program compiles, and paths resolve through the
// broker.

namespace {

constexpr uint8_t kFunctions = 0x3F;

bool Finds(const char* name) {
  ZynToplevel* found = ZiInterp::Instance()->SearchList()->Lookup(name, kFunctions);
  ZynRelease(found);
  return found != nullptr;
}

TEST(ConsoleServices, PrintAndPathsResolveThroughTheCodeAdapter) {
  HostProgram host;
  EXPECT_TRUE(Finds("print"));
  EXPECT_TRUE(Finds("/BasicInterpreter/Print"));
  EXPECT_FALSE(Finds("/NoSuchAdapter/Print"));
  const std::string path = ::testing::TempDir() + "console_print.bas";
  std::ofstream(path) << "Sub Main()\n  Print \"hi\"; 1, Spc(2)\nEnd Sub\n";
  EXPECT_TRUE(host.Compile({path}));
}

}  // namespace
