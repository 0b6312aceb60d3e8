/*
 * Builds a procedure library by running an external linker on patched copies of one stub object.
 * LinkServerLibrary checks the request, writes the object copies and an export list into a private
 * directory, and has RunLinker start the linker and wait for it. The result is read back into
 * memory, where FinishLinkedLibrary corrects the adapter's name and checks that the entries are
 * defined. What the caller gets is those bytes, not the linked file.
 */
#include "buildsvc/serverlink.h"

#include <strings.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "buildsvc/buildreply.h"
#include "buildsvc/elftemplate.h"
#include "buildsvc/linkdirectory.h"
#include "buildsvc/placeholderpatch.h"
#include "buildsvc/stubobject.h"
#include "foundation/bimessagenumbers.h"
#include "platform/process_spawn.h"
#include "stubs/stubslots.h"

namespace {

// Runs the linker to its end: 0, or 1570 with its message.
int RunLinker(const std::vector<std::string>& arguments, std::string* message) {
  const std::string& linker = arguments[0];
  pid_t pid = 0;
  int error = PlatformSpawnProgram(arguments, &pid);
  if (error != 0) {
    return PatchFailure(kMsgLibraryNotBuilt,
                        "the linker " + linker + " cannot be started: " + std::strerror(error), message);
  }
  int status = 0;
  error = PlatformWaitProgram(pid, &status);
  if (error != 0) {
    return PatchFailure(kMsgLibraryNotBuilt, "the linker " + linker + " was lost: " + std::strerror(error),
                        message);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  // A linker ended by a signal has no exit status, so it is reported as a shell would: signal 9
  // gives 128 + 9 = 137.
  const int ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return PatchFailure(kMsgLibraryNotBuilt,
                      "the linker " + linker + " failed (status " + std::to_string(ended) + ")", message);
}

// The linked library names the adapter by the name the patcher gives it,
// and the loader finds every entry defined in it.
int FinishLinkedLibrary(std::vector<uint8_t>& image, const StubLibrary& library, std::string* message) {
  ElfTemplate elf;
  std::string why;
  if (!ReadElfTemplate(image, &elf, &why)) return PatchFailure(kMsgLibraryNotBuilt, why, message);
  // The linker records the adapter by its own name (its SONAME), one of the
  // two names of the one file.
  const std::string wanted = library.userDebugging ? STUB_ADAPTER_NEEDED : STUB_ADAPTER_NEEDED_BUILT;
  const std::string other = library.userDebugging ? STUB_ADAPTER_NEEDED_BUILT : STUB_ADAPTER_NEEDED;
  bool named = false;
  // The needed list holds string offsets; since wanted is a std::string, the comparison is by
  // content, not by pointer.
  for (uint64_t needed : elf.needed) named = named || wanted == ElfStringAt(image, elf, needed);
  // When the linker already recorded the wanted name there is nothing to replace; otherwise the
  // other name must be there to be overwritten.
  if (!named) {
    PlaceholderPatch patch(image, elf);
    Placeholder adapter;
    if (!patch.FindOnce(other, elf.needed, &adapter, &why))
      return PatchFailure(kMsgLibraryNotBuilt, why, message);
    patch.WriteString(adapter, wanted);
  }
  for (const StubEntry& entry : library.entries) {
    int64_t found = ElfLookUp(image, elf, entry.name.c_str());
    // A negative result means no such symbol and must be tested before it is used as an index.
    // Section 0 marks a symbol that is referenced but not defined here.
    if (found < 0 || ElfSymbolAt(image, elf, uint32_t(found)).section == 0)
      return PatchFailure(kMsgLibraryNotBuilt, "entry " + entry.name + " is not in the linked library",
                          message);
  }
  return 0;
}

}  // namespace

std::string LinkerProgram(const std::string& setting) {
  // An empty setting comes back empty, which as the job's linker selects the patched template
  // instead.
  if (setting == "1" || strcasecmp(setting.c_str(), "ON") == 0) return "cc";
  return setting;
}

int LinkServerLibrary(const ServerLink& link, std::vector<uint8_t>* image, std::string* message) {
  const StubLibrary& library = link.library;
  // The same limits as for a patched library, checked before a file is made; PatchStubObject
  // relies on them for the sizes of names and blocks.
  std::string why = StubLibraryProblem(library);
  if (!why.empty()) {
    *message = RefusalText(why);
    return kMsgBuildRefused;
  }
  std::vector<uint8_t> stub;
  int code = ReadStubTemplate(link.objectTemplate, &stub, message);
  if (code != 0) return code;
  LinkDirectory directory;
  if (!directory.Make(&why)) return PatchFailure(kMsgCannotCreateObject, why, message);

  const std::string output = directory.Path() + "/lib" + library.name + ".so";
  // A linker version script, built up in the loop: entries A and B give "{ global: A; B; local: *;
  // };", which hides all other symbols.
  std::string exports = "{ global:";
  std::vector<std::string> objects;
  for (const StubEntry& entry : library.entries) {
    // Patching overwrites the placeholders, so each entry starts from a fresh copy of the stub.
    std::vector<uint8_t> object = stub;
    code = PatchStubObject(object, library.kind, entry, message);
    if (code != 0) return code;
    objects.push_back(
        directory.MakeTempLinkName(LinkDirectory::FileKind::kObject, object.data(), object.size(), &why));
    // An empty name is how a file that could not be written is reported, with the reason in why.
    if (objects.back().empty()) return PatchFailure(kMsgCannotCreateObject, why, message);
    exports += " " + entry.name + ";";
  }
  exports += " local: *; };\n";
  std::string exportList =
      directory.MakeTempLinkName(LinkDirectory::FileKind::kExportList, exports.data(), exports.size(), &why);
  if (exportList.empty()) return PatchFailure(kMsgCannotCreateObject, why, message);

  // Paths go to the linker as separate arguments (-Xlinker), never split on
  // commas.
  std::vector<std::string> arguments = {link.linker, "-shared", "-s", "-o", output};
  arguments.insert(arguments.end(), objects.begin(), objects.end());
  for (const std::string& option :
       {std::string("--version-script"), exportList, std::string("-soname"), "lib" + library.name + ".so",
        std::string("--hash-style=sysv"), std::string("--enable-new-dtags"), std::string("-rpath"),
        library.runpath}) {
    // An option and its value each need their own -Xlinker, since it passes on just the one
    // argument after it.
    arguments.push_back("-Xlinker");
    arguments.push_back(option);
  }
  // The adapter is found at link time in the same directory that the run path names for load time.
  // The library follows the objects because a linker resolves from left to right.
  arguments.push_back("-L" + library.runpath);
  arguments.push_back("-lKorvinel");
  code = RunLinker(arguments, message);
  // The reader's own code and text speak of a stub template, so they are replaced by a message
  // about the linker. Its size limit holds for the linked library too.
  if (code == 0 && ReadStubTemplate(output, image, &why) != 0)
    code = PatchFailure(kMsgLibraryNotBuilt, "the linker wrote no library", message);
  if (code == 0) code = FinishLinkedLibrary(*image, library, message);
  return code;
}
