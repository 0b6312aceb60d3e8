// The two files of a build, made under temporary names of the target and
// put in place together.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buildsvc/buildoutput.h"
#include "tests/buildsvc/stub_fixture.h"

namespace {

// A missing file reads as an empty string, so comparing with nonempty text also proves that the
// file is there.
std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The directory iterator gives no fixed order; sorting lets the tests compare whole listings, in
// which a leftover temporary file would show up as an extra name.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Plays the part of the compiler by writing the object file under its temporary name. O_EXCL makes
// it fail if that name is already taken. A failed ASSERT leaves just this helper, not the calling
// test.
void WriteObject(int directory, const BuildOutput& output, const std::string& text) {
  int file = openat(directory, output.ObjectTemporary().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, text.data(), text.size()), ssize_t(text.size()));
  close(file);
}

TEST(BuildOutput, PutsBothFilesInPlaceTogetherOrNeither) {
  const std::string target = ScratchDirectory("output");
  std::ofstream(target + "/libmylib.so") << "old library";
  std::ofstream(target + "/mylib.bof") << "old object";
  const std::vector<std::string> files = {"libmylib.so", "mylib.bof"};
  // One descriptor serves all the BuildOutput objects below, and the test itself closes it at the
  // end.
  int directory = open(target.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  const std::vector<uint8_t> library = {'n', 'e', 'w'};
  std::string message;
  {
    // Both made, never put in place: the temporaries go.
    BuildOutput output(directory, "mylib");
    WriteObject(directory, output, "new object");
    ASSERT_EQ(output.WriteLibrary(library, &message), 0) << message;
    EXPECT_EQ(Read(target + "/mylib.bof"), "old object");
  }
  // Checked after the block has closed, since it is the destructor that removes the uncommitted
  // temporaries.
  EXPECT_EQ(Names(target), files);
  {
    // The library without its object file is not put in place.
    BuildOutput output(directory, "mylib");
    ASSERT_EQ(output.WriteLibrary(library, &message), 0) << message;
    EXPECT_EQ(output.Commit(&message), 1570);
  }
  EXPECT_EQ(Names(target), files);
  EXPECT_EQ(Read(target + "/libmylib.so"), "old library");
  {
    // The object file cannot take its place (a directory of its name
    // stands there): the earlier library stays, or no library comes.
    std::filesystem::rename(target + "/mylib.bof", target + "/saved.bof");
    std::filesystem::create_directory(target + "/mylib.bof");
    // The first pass has an earlier library to keep; the second moves it away, so a failed commit
    // must then leave no library at all. Each pass makes its own BuildOutput, destroyed before the
    // next.
    for (bool earlierLibrary : {true, false}) {
      if (!earlierLibrary) std::filesystem::rename(target + "/libmylib.so", target + "/saved.so");
      BuildOutput output(directory, "mylib");
      WriteObject(directory, output, "new object");
      ASSERT_EQ(output.WriteLibrary(library, &message), 0) << message;
      EXPECT_EQ(output.Commit(&message), 1571);
      EXPECT_NE(message.find("the earlier library and object file stay in place"), std::string::npos) << message;
      if (earlierLibrary) {
        EXPECT_EQ(Read(target + "/libmylib.so"), "old library");
      }
    }
    // There is no libmylib.so here: the new library did not stay behind when its object file could
    // not follow. mylib.bof is still the directory.
    EXPECT_EQ(Names(target), (std::vector<std::string>{"mylib.bof", "saved.bof", "saved.so"}));
    // The directory must go first, because a file cannot be renamed over a directory.
    std::filesystem::remove(target + "/mylib.bof");
    std::filesystem::rename(target + "/saved.bof", target + "/mylib.bof");
    std::filesystem::rename(target + "/saved.so", target + "/libmylib.so");
    EXPECT_EQ(Read(target + "/libmylib.so"), "old library");
  }
  {
    BuildOutput output(directory, "mylib");
    WriteObject(directory, output, "new object");
    ASSERT_EQ(output.WriteLibrary(library, &message), 0) << message;
    ASSERT_EQ(output.Commit(&message), 0) << message;
  }
  EXPECT_EQ(Names(target), files);
  EXPECT_EQ(Read(target + "/libmylib.so"), "new");
  EXPECT_EQ(Read(target + "/mylib.bof"), "new object");
  struct stat status;
  ASSERT_EQ(stat((target + "/libmylib.so").c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions, which must be exactly 0755 for
  // the library.
  EXPECT_EQ(status.st_mode & 0777, 0755u);
  close(directory);
}

}  // namespace
