/*
 * Runs the single interpreter object of the process, which owns the loaded programs and finds them
 * by name. Loading a program reads the header from the first buffer, checks the buffer count
 * against it, and then feeds each module its share of the remaining buffers. Code is checked only
 * after the last module, and a failure on the way removes the whole program again.
 */
#include "engine/ziinterp.h"

#include "calls/zbisearchlist.h"

#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "engine/zwbi_engine.h"
#include "foundation/zuclass.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "foundation/zumsgbox.h"
#include "interpreter/bievsupport.h"
#include "symbols/biimage.h"
#include "symbols/bisym_table.h"
#include "symbols/zulbuffer.h"

namespace {

ZiInterp* g_instance = nullptr;

// The program header of the first image; the reason when it cannot be read.
std::string ReadHeader(const ZiProgramImage& image, ProgramImageHeader* header) {
  auto* first = static_cast<ZuLBuffer*>(image.images.GetAt(0));
  if (first == nullptr) return "the image has no buffers";
  ChunkStream stream;
  stream.PushChunk(first->Data(), first->Length());
  std::string reason;
  try {
    ZuImageReadGuard reading;
    *header = ReadProgramHeader(stream);
  } catch (const ZuReadFailure& failure) {
    reason = "the program header cannot be read: " + failure.reason;
  }
  stream.Free(false);
  return reason;
}

void SetFailure(std::string* failure, std::string reason) {
  if (failure) *failure = std::move(reason);
}

// Whether the images are exactly the header and the buffers of its modules.
bool CountsMatch(const ProgramImageHeader& header, int32_t images) {
  int64_t expected = 1;
  for (int32_t count : header.moduleBufferCounts) expected += count;
  return expected == images;
}

}  // namespace

ZiInterp::ZiInterp() {
  // A second instance reports the error and returns before the engine is initialized again;
  // g_instance stays with the first.
  if (g_instance != nullptr) {
    ZuReportError("There shall not be more than one ZiInterp instance at one time");
    return;
  }
  if (InitEngine() != 0) ZuReportFatal("Unable to initialize BASIC interpreter\n");
  SetExitOnEnd(0);
  g_instance = this;
}

ZiInterp::~ZiInterp() {
  if (!IsActive()) return;
  // Programs go last added first, and g_instance is cleared only afterwards, so Instance still
  // answers while they are being destroyed.
  for (int32_t i = programs_.Count() - 1; i >= 0; --i)
    delete static_cast<ZiProgramDecl*>(programs_.GetAt(i));
  programs_.RemoveAll();
  g_instance = nullptr;
  delete searchList_;
}

ZuClassDescriptor* ZiInterp::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiInterp", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZiInterp::GetClassDescriptor() const { return ClassDescriptor(); }

ZiInterp* ZiInterp::Instance() { return g_instance; }

ZbiSearchList* ZiInterp::SearchList() {
  // Made on first request and owned here; the destructor deletes it.
  if (!searchList_) searchList_ = new ZbiSearchList;
  return searchList_;
}

// The class library matters only when a program is created; one that already exists under the name
// is returned as it is.
ZiProgramDecl* ZiInterp::FindProgram(const ZuString& name, ZuRefObject* classLibrary,
                                     bool create) {
  if (!IsActive()) return nullptr;
  for (int32_t i = 0; i < programs_.Count(); ++i) {
    auto* program = static_cast<ZiProgramDecl*>(programs_.GetAt(i));
    if (NamesEqual(program->NameText(), name.Text())) return program;
  }
  return create ? AddProgram(name, classLibrary) : nullptr;
}

ZiProgramDecl* ZiInterp::AddProgram(const ZuString& name, ZuRefObject* classLibrary) {
  auto* program = new ZiProgramDecl(name, classLibrary);
  programs_.Append(program);
  program->SetInterp(this);
  return program;
}

ZiProgramDecl* ZiInterp::CreateProgram(const ZiProgramImage& image, std::string* failure) {
  if (!IsActive()) {
    SetFailure(failure, "the interpreter is not active");
    return nullptr;
  }
  ProgramImageHeader header;
  std::string reason = ReadHeader(image, &header);
  if (reason.empty() && !CountsMatch(header, image.images.Count()))
    reason = "the program header does not count the image's buffers";
  if (!reason.empty()) {
    SetFailure(failure, reason);
    return nullptr;
  }
  // A name given with the image wins over the one in its header.
  ZuString name = image.name.IsEmpty() ? ZuString(header.name.c_str()) : image.name;
  if (FindProgram(name, nullptr, false) != nullptr) {
    SetFailure(failure, std::string("a program named ") + name.Text() + " exists");
    return nullptr;
  }
  ZiProgramDecl* program = AddProgram(name, image.classLibrary);
  // A module's code may call a procedure or use a variable of a later
  // module: the code is checked once every module is read.
  std::vector<const BiSymbol*> uncheckedCode;
  // Buffer 0 is the header, so modules start at 1: counts of 2 and 3 give the first module buffers
  // 1 and 2, the second 3 to 5. CountsMatch has ensured that the last index exists.
  int32_t next = 1;
  for (int32_t count : header.moduleBufferCounts) {
    ZuPtrArray moduleImages;
    for (int32_t i = 0; i < count; ++i) moduleImages.Append(image.images.GetAt(next++));
    if (program->ReadModuleImage(ZuString(), moduleImages, failure, &uncheckedCode) == nullptr) {
      // The program is already in the list, so it must be taken out here or a later load under the
      // same name would be refused.
      RemoveProgram(program);
      return nullptr;
    }
  }
  reason = FirstLoadCheckFailure(uncheckedCode);
  if (!reason.empty()) {
    SetFailure(failure, reason);
    RemoveProgram(program);
    return nullptr;
  }
  return program;
}

int32_t ZiInterp::RemoveProgram(ZiProgramDecl* program) {
  // A program that is not in the list is left alone and gives -1. A listed one leaves the list
  // before it is deleted, so FindProgram cannot meet a dead pointer.
  int32_t at = programs_.IndexOf(program);
  if (at < 0) return -1;
  programs_.RemoveAt(at);
  delete program;
  return 0;
}
