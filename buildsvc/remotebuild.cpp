/*
 * Turns the entries of a compiled build into one procedure library and, when asked, its catalog
 * rows. RemoteBuild makes a stub block for each entry found, has the library image patched or
 * linked from those blocks, and hands the image to the job's BuildOutput. The order at the end
 * matters: catalog rows are written, the files are put in place, and the rows are committed last.
 * A failure on the way goes through Report, which prints it and fills the caller's message.
 */
#include "buildsvc/remotebuild.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "buildsvc/buildoutput.h"
#include "buildsvc/buildreply.h"
#include "buildsvc/procedurecatalog.h"
#include "buildsvc/serverlink.h"
#include "buildsvc/stubblockmaker.h"
#include "buildsvc/stubpatch.h"
#include "foundation/bierrmsg.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuerrlog.h"

namespace {

// The case with both flags comes first, or it would end as '2'. No debugging is the number 0, not
// the character '0', which is what MakeStubBlock tests for.
char DebugMode(const RemoteBuildJob& job) {
  if (job.runtimeDebug && job.userDebug) return '3';
  if (job.userDebug) return '2';
  if (job.runtimeDebug) return '1';
  return 0;
}

// The entry's block; false with the reason.
bool MakeBlock(const RemoteBuildJob& job, size_t index, std::string* block, std::string* why) {
  StubBlockRequest request;
  request.runLog = job.runLog;
  request.debugMode = DebugMode(job);
  request.displayText = job.display;
  request.targetDirectory = job.target;
  request.entryName = job.entries[index];
  request.modules = job.compileList;
  request.libraryName = job.library;
  request.userFunction = job.userFunction;
  const EntrySignature& signature = job.signatures[index];
  // The count becomes a size here, so an entry marked kEntryNotFound (-1) must not get this far;
  // RemoteBuild skips it before calling.
  if (job.userFunction)
    request.parameterFlags.assign(signature.stringFlags, static_cast<size_t>(signature.parameterCount));
  return MakeStubBlock(request, block, why);
}

// The linker path takes functions of 2 to 90 arguments.
constexpr int32_t kLinkedFunctionMinArguments = 2;
constexpr int32_t kLinkedFunctionMaxArguments = 90;

// 0, or 1556 or 1559 for a function the linker path does not take.
int LinkedArgumentCount(const RemoteBuildJob& job) {
  if (job.linker.empty() || !job.userFunction) return 0;
  for (const EntrySignature& signature : job.signatures) {
    const int32_t count = signature.parameterCount;
    // A missing entry's -1 would otherwise count as too few arguments and refuse the whole build.
    if (count == kEntryNotFound) continue;
    if (count < kLinkedFunctionMinArguments) return kMsgUdfTooFewArguments;
    if (count > kLinkedFunctionMaxArguments) return kMsgUdfTooManyArguments;
  }
  return 0;
}

// The library of the entries, patched or linked, written beside the object
// file.
int MakeLibrary(const RemoteBuildJob& job, const StubLibrary& library, std::string* message) {
  std::vector<uint8_t> image;
  int code = job.linker.empty()
                 ? PatchStubLibrary(job.templatePath, library, &image, message)
                 : LinkServerLibrary(ServerLink{job.linker, job.objectTemplate, library}, &image, message);
  if (code == 0) code = job.output->WriteLibrary(image, message);
  return code;
}

// The text may be *message itself, as when the catalog fails; assigning a string to itself leaves
// it as it is.
int Report(int code, const std::string& text, std::string* message) {
  std::printf("TQ5RVN%d: %s \n", code, text.c_str());
  *message = text;
  return code;
}

}  // namespace

int RemoteBuild(const RemoteBuildJob& job, std::string* message, bool* inPlace) {
  // Cleared first, so that an early return reports the files as not in place.
  if (inPlace != nullptr) *inPlace = false;
  StubLibrary library;
  library.kind = job.userFunction ? StubKind::kUserFunction : StubKind::kStoredProcedure;
  library.name = job.library;
  library.runpath = job.adapterDirectory;
  library.userDebugging = job.userDebug;
  if (int code = LinkedArgumentCount(job); code != 0) return Report(code, RVNVGetMsg(code, nullptr), message);
  // Indexes into job.entries, which differ from positions in library.entries once an entry is left
  // out: with A, B and C, and B not found, this holds 0 and 2.
  std::vector<size_t> built;
  std::string leftOut;
  for (size_t i = 0; i < job.entries.size(); ++i) {
    if (job.signatures[i].parameterCount == kEntryNotFound) {
      Record_LogMsg(("The entry " + job.entries[i] + " was not found: it is left out.").c_str());
      leftOut += " " + job.entries[i];
      continue;
    }
    StubEntry entry{job.entries[i], ""};
    std::string why;
    if (!MakeBlock(job, i, &entry.block, &why)) {
      return Report(kMsgBuildRefused, RefusalText(why), message);
    }
    library.entries.push_back(entry);
    built.push_back(i);
  }
  std::string patchMessage;
  // If no entry was found the library is empty here, and StubLibraryProblem refuses it on both
  // paths.
  if (int code = MakeLibrary(job, library, &patchMessage); code != 0) return Report(code, patchMessage, message);

  // The catalog is written before the files are put in place and committed
  // after: a build that fails before leaves the earlier rows.
  LibraryCatalog catalog(job.environment, job.connection, job.unconnected);
  if (job.catalog) {
    const std::string remarks = CatalogRemarks(std::time(nullptr));
    const std::string prefix = job.target + "/" + job.library + "!";
    std::vector<CatalogRow> rows;
    for (size_t i : built) {
      // The signature text may fill its array without a closing NUL, so its length is bounded by
      // the array's size.
      rows.push_back({job.schema, job.entries[i], prefix + job.entries[i],
                      std::string(job.signatures[i].text, strnlen(job.signatures[i].text, kSignatureTextSize)),
                      remarks});
    }
    int code = catalog.Write(job.schema, prefix, rows, message);
    std::fflush(stdout);
    if (code != 0) return Report(code, *message, message);
  }
  if (int code = job.output->Commit(&patchMessage); code != 0) return Report(code, patchMessage, message);
  // Set before the catalog's commit: a failure there returns an error although the new files are
  // already in place.
  if (inPlace != nullptr) *inPlace = true;
  if (int code = catalog.Commit(message); code != 0) return Report(code, *message, message);
  if (job.catalog) RVNPrintErrMsgSS(kMsgCataloged, nullptr, "(ferrox16)", (job.target + "/" + job.library).c_str());
  *message = leftOut.empty() ? "" : "Entries not found, left out of the library:" + leftOut;
  return 0;
}
