/*
 * Makes stub libraries for the tests, runs them in a separate process and reads their symbols back
 * out of the image bytes. PatchInto and LinkInto differ in who makes the image, but both hand the
 * maker's code to WriteMade, which writes a file just for code 0. The written path then goes to
 * RunProbe, which loads it through a shell command, while ExportedNames and DynamicString work on
 * bytes in memory and parse the image afresh at each call. Broken expectations in these helpers
 * count against the test that called them.
 */
#include "tests/buildsvc/stub_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "buildsvc/elftemplate.h"

// A template that cannot be opened gives an empty vector and no failure here, because the stream
// iterators meet the end at once.
std::vector<uint8_t> ReadTemplate(StubKind kind) {
  std::ifstream file(kind == StubKind::kStoredProcedure ? KAVROMIN_TEMPLATE : ZELTRODA_TEMPLATE,
                     std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

namespace {

// Passes the maker's code through unchanged, so a caller sees the failure itself; on a nonzero
// code no file is created and the image is ignored.
int WriteMade(int code, const std::vector<uint8_t>& image, const std::string& directory, const std::string& name) {
  if (code == 0)
    std::ofstream(directory + "/lib" + name + ".so", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  return code;
}

}  // namespace

int PatchInto(const std::string& templatePath, const std::string& directory, const StubLibrary& library,
              std::string* message) {
  std::vector<uint8_t> image;
  // The image is bound by reference, so WriteMade sees the bytes the maker filled in, although the
  // vector is still empty when it is named here.
  return WriteMade(PatchStubLibrary(templatePath, library, &image, message), image, directory, library.name);
}

int LinkInto(const ServerLink& link, const std::string& directory, std::string* message) {
  std::vector<uint8_t> image;
  return WriteMade(LinkServerLibrary(link, &image, message), image, directory, link.library.name);
}

std::string ScratchDirectory(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path = ::testing::TempDir() + "stubs-" + std::to_string(getpid()) + "-" +
                     test->name() + "-" + name;
  // mkdir below fails on an existing path, so a directory left by an earlier process with the same
  // number has to go first.
  std::string command = "rm -rf '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(mkdir(path.c_str(), 0755), 0);
  return path;
}

StubLibrary FakeAdapterLibrary(StubKind kind, const std::string& name,
                               const std::vector<StubEntry>& entries) {
  StubLibrary library;
  library.kind = kind;
  library.name = name;
  library.runpath = FAKE_ADAPTER_DIR;
  library.entries = entries;
  return library;
}

std::string RunProbe(const std::string& library, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  std::string command;
  // The assignments stand before the program name, so the shell sets them for the probe alone.
  // They are not quoted, unlike the arguments: a value with a blank needs quotes of its own.
  for (const std::string& assignment : environment) command += assignment + " ";
  command += std::string("'") + STUB_PROBE + "' '" + library + "' '" FAKE_ADAPTER_DIR "/libKorvine2.so'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  FILE* probe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  size_t read;
  while ((read = fread(buffer, 1, sizeof buffer, probe)) > 0) output.append(buffer, read);
  // The pipe is read to its end before pclose, so a long report cannot block the probe on a full
  // pipe.
  int status = pclose(probe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
  return output;
}

// The names of the defined symbols the loader finds through the hash table.
std::vector<std::string> ExportedNames(const std::vector<uint8_t>& image) {
  ElfTemplate elf;
  std::string why;
  EXPECT_TRUE(ReadElfTemplate(image, &elf, &why)) << why;
  std::vector<std::string> names;
  // Entry 0 of an ELF symbol table is the reserved null symbol, so the walk starts at 1.
  for (uint32_t index = 1; index < elf.symbolCount; ++index) {
    ElfSymbolName symbol = ElfSymbolAt(image, elf, index);
    const char* name = ElfStringAt(image, elf, symbol.name);
    // Section 0 marks an undefined symbol. The lookup must come back to this very index, so a
    // symbol missing from the hash table, or hidden behind another of the same name, is left out.
    if (symbol.section != 0 && *name != '\0' && ElfLookUp(image, elf, name) == index)
      names.push_back(name);
  }
  return names;
}

std::string DynamicString(const std::vector<uint8_t>& image, int64_t offset) {
  ElfTemplate elf;
  std::string why;
  EXPECT_TRUE(ReadElfTemplate(image, &elf, &why)) << why;
  return offset < 0 ? "" : ElfStringAt(image, elf, uint64_t(offset));
}

bool DefaultLinkerRuns() { return std::system("cc --version > /dev/null 2>&1") == 0; }
