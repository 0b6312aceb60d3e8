#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The two files a build makes in its target, the object file and the
// procedure library, written through the descriptor of the checked target
// directory under temporary names and put in place together only once
// both are made: a build that fails leaves the earlier pair running.
class BuildOutput {
public:
  // The target's descriptor stays the caller's; the library's name without
  // "lib" and ".so".
  BuildOutput(int directory, const std::string& library);
  // Whatever temporary file is still there goes.
  ~BuildOutput();
  BuildOutput(const BuildOutput&) = delete;
  BuildOutput& operator=(const BuildOutput&) = delete;

  int Directory() const { return directory_; }
  // The name under which the build entry writes the object file.
  const std::string& ObjectTemporary() const { return objectTemporary_; }
  // Reads the object file in place ("" when there is none): false when it
  // is there but cannot be read.
  bool ReadObjectFileInPlace(std::string* bytes) const;
  // Writes the library's bytes under a temporary name: 0, or 1570 with its
  // message.
  int WriteLibrary(const std::vector<uint8_t>& image, std::string* message);
  // Renames both temporaries over <library>.bof and lib<library>.so, both
  // or neither: the earlier library comes back when the object file cannot
  // be put in place. 0, or 1571 with its message (which says which files
  // stand when the earlier library could not come back).
  int Commit(std::string* message);

private:
  void Remove(std::string* temporary);

  int directory_;
  std::string library_;
  std::string objectTemporary_;
  std::string libraryTemporary_;
};
