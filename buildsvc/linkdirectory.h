#pragma once
#include <cstddef>
#include <string>

// The private directory of one link: made by mkdtemp (mode 0700) where the
// adapter puts its temporary files, holding the entries' objects, the
// export list and the linker's output as files of fresh names. It goes,
// with everything in it, when the object does, whatever the link did.
class LinkDirectory {
public:
  LinkDirectory() = default;
  ~LinkDirectory();
  LinkDirectory(const LinkDirectory&) = delete;
  LinkDirectory& operator=(const LinkDirectory&) = delete;

  // Makes the directory: false with the reason.
  bool Make(std::string* why);
  const std::string& Path() const { return path_; }

  enum class FileKind {
    kExportList,  // "RVN....def"
    kObject,      // "SPTR....o"
  };
  // A new file of the directory under a fresh name (mkstemps) holding the
  // bytes: its path, or empty with the reason.
  std::string MakeTempLinkName(FileKind kind, const void* bytes, size_t size, std::string* why);

private:
  std::string path_;
};
