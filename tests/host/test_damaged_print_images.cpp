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
// Two damaged images are accepted, the first one's damage making a program
// the compiler could have made, and run, letting go of all they made:
//   call_argument_of_another_class: the last argument of the call
//   n.Link head, t in the loop of destructor_chain_stack changed to head,
//   so that its second round passes a Node by reference where Link takes a
//   Tally; the call fails with error 13 before Link starts, and the Node
//   whose Link it called was never destroyed.
//   initializer_return_without_gosub: the end of the code that makes the
//   object of shown (Public shown As New Widget in module_new_objects)
//   changed into a line label and a Return: the Return failed (error 3,
//   no GoSub) with the new Widget on the stack, which the stopped
//   initializer never let go of.
// Each is the buffers of the test host's object file, without its magic.

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The kept image of that name as an object file in the test's directory;
// its path, or the empty text when the image is not there.
std::string ObjectFileOfImage(const char* name) {
  const char* data = std::getenv("TQ5_TEST_DATA");
  if (!data) return "";
  const std::string image = ReadBytes(std::string(data) + "/images/" + name + ".image");
  if (image.empty()) return "";
  const std::string path = ::testing::TempDir() + name + ".bof";
  std::ofstream(path, std::ios::binary)
      .write(kObjectFileMagic, sizeof kObjectFileMagic)
      .write(image.data(), static_cast<std::streamsize>(image.size()));
  return path;
}

TEST(DamagedPrintImages, AreRefusedByTheLoadCheck) {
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
    const std::string path = ObjectFileOfImage(name);
    ASSERT_FALSE(path.empty()) << name;
    ::testing::internal::CaptureStdout();
    const bool loaded = host.LoadImageFile(path);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded) << name;
    EXPECT_NE(output.find(reason), std::string::npos) << name << ": " << output;
  }
}

TEST(DamagedPrintImages, ACallOfAnotherClassLetsGoOfItsObject) {
  const std::string path = ObjectFileOfImage("call_argument_of_another_class");
  ASSERT_FALSE(path.empty());
  HostProgram host;
  ASSERT_TRUE(host.LoadImageFile(path));
  ::testing::internal::CaptureStdout();
  const int status = host.Run("Main");
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, kRunErrorExit);
  // Both Nodes are destroyed, the Delete of each failing on the Counter
  // that the damaged call left Nothing.
  size_t deletes = 0;
  for (size_t at = output.find("(Delete)"); at != std::string::npos;
       at = output.find("(Delete)", at + 1))
    ++deletes;
  EXPECT_NE(output.find("Data type does not match"), std::string::npos) << output;
  EXPECT_EQ(deletes, 2u) << output;
}

// The leak checker of the sanitizer build sees the Widget if it is kept.
TEST(DamagedPrintImages, AnInitializerStoppedByAnErrorLetsGoOfWhatItMade) {
  const std::string path = ObjectFileOfImage("initializer_return_without_gosub");
  ASSERT_FALSE(path.empty());
  HostProgram host;
  ::testing::internal::CaptureStdout();
  const bool loaded = host.LoadImageFile(path);
  const int status = loaded ? host.Run("Main") : 0;
  const std::string output = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded) << output;
  EXPECT_EQ(status, kRunErrorExit);
  EXPECT_NE(output.find("Return statement must have a corresponding GoSub"), std::string::npos)
      << output;
}

}  // namespace
