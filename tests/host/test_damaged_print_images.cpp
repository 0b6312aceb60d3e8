#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "adapter/biobjectfile.h"
#include "tests/host/host_program.h"

// Damaged images of programs that print, which only a host with the console
// Print reads: each is refused when it loads.
// The console Print and Print # read their arguments as the item list
// tells, so a list that disagrees with the call is refused:
//   print_count_beyond_items: the count of a console Print's items changed
//   from 3 to 177, so the Print read words past its arguments as item codes
//   and took one for a text's address (it wrote through the pointer 0x2).
//   print_file_count_beyond_items: the same for a Print #, from 9 to 177.
//   print_number_taken_as_text: a next zone's code changed to a text's, so
//   the next item's code was read as a text's address.
// Code that returns leaves nothing on the stack:
//   return_leaves_values: an Integer constant changed into a Double takes
//   the next constant's opcode as its second word, so Main returns in the
//   middle of a call's arguments, and the C-string copy made for the call
//   was never freed.
// A New makes an instance only of a class the program defines:
//   new_of_an_undefined_class: a class's flags lost the mark of its
//   definition, so the instance its constructor made was taken for no
//   BASIC object: nothing destroyed it, and its memory was never freed.
// A frame holds only values that have storage:
//   result_without_storage: Main's result type became a code of no type;
//   the check of its frame asked for that type's layout and ended the
//   process with an internal error.
// Each is the buffers of the test host's object file, without its magic.

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(DamagedPrintImages, AreRefusedByTheLoadCheck) {
  const char* data = std::getenv("TQ5_TEST_DATA");
  ASSERT_NE(data, nullptr);
  HostProgram host(HostOutput::kConsole);
  const struct {
    const char* name;
    const char* reason;
  } damaged[] = {
      {"print_count_beyond_items", "the item list of a call does not match its arguments"},
      {"print_file_count_beyond_items", "the item list of a call does not match its arguments"},
      {"print_number_taken_as_text", "the item list of a call does not match its arguments"},
      {"return_leaves_values", "the code ends with values left on the stack"},
      {"new_of_an_undefined_class", "a New makes an instance of a class the program does not define"},
      {"result_without_storage", "a parameter, local or result has a type that has no storage"},
  };
  for (const auto& [name, reason] : damaged) {
    const std::string image = ReadBytes(std::string(data) + "/images/" + name + ".image");
    ASSERT_FALSE(image.empty()) << name;
    const std::string path = ::testing::TempDir() + name + ".bof";
    std::ofstream(path, std::ios::binary)
        .write(kObjectFileMagic, sizeof kObjectFileMagic)
        .write(image.data(), static_cast<std::streamsize>(image.size()));
    ::testing::internal::CaptureStdout();
    const bool loaded = host.LoadImageFile(path);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded) << name;
    EXPECT_NE(output.find(reason), std::string::npos) << name << ": " << output;
  }
}

}  // namespace
