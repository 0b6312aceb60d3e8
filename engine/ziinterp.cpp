#include "engine/ziinterp.h"

#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "engine/zwbi_engine.h"
#include "foundation/zuclass.h"
#include "foundation/zuexcept.h"
#include "foundation/zumsgbox.h"
#include "interpreter/bievsupport.h"
#include "symbols/biimage.h"
#include "symbols/bisym_table.h"
#include "symbols/zulbuffer.h"

namespace {

ZiInterp* g_instance = nullptr;

// The program header of the first image; false when it cannot be read.
bool ReadHeader(const ZiProgramImage& image, ProgramImageHeader* header) {
  auto* first = static_cast<ZuLBuffer*>(image.images.GetAt(0));
  if (first == nullptr) return false;
  ChunkStream stream;
  stream.PushChunk(first->Data(), first->Length());
  bool read = true;
  try {
    *header = ReadProgramHeader(stream);
  } catch (const ZuReadFailure&) {
    read = false;
  }
  stream.Free(false);
  return read;
}

// Whether the images are exactly the header and the buffers of its modules.
bool CountsMatch(const ProgramImageHeader& header, int32_t images) {
  int64_t expected = 1;
  for (int32_t count : header.moduleBufferCounts) expected += count;
  return expected == images;
}

}  // namespace

ZiInterp::ZiInterp() {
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
  for (int32_t i = programs_.Count() - 1; i >= 0; --i)
    delete static_cast<ZiProgramDecl*>(programs_.GetAt(i));
  programs_.RemoveAll();
  g_instance = nullptr;
}

ZuClassDescriptor* ZiInterp::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiInterp", &ZuObject::ClassDescriptor);
}

ZuClassDescriptor* ZiInterp::GetClassDescriptor() const { return ClassDescriptor(); }

ZiInterp* ZiInterp::Instance() { return g_instance; }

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

ZiProgramDecl* ZiInterp::CreateProgram(const ZiProgramImage& image) {
  ProgramImageHeader header;
  if (!IsActive() || !ReadHeader(image, &header) || !CountsMatch(header, image.images.Count()))
    return nullptr;
  ZuString name = image.name.IsEmpty() ? ZuString(header.name.c_str()) : image.name;
  if (FindProgram(name, nullptr, false) != nullptr) return nullptr;
  ZiProgramDecl* program = AddProgram(name, image.classLibrary);
  int32_t next = 1;
  for (int32_t count : header.moduleBufferCounts) {
    ZuPtrArray moduleImages;
    for (int32_t i = 0; i < count; ++i) moduleImages.Append(image.images.GetAt(next++));
    if (program->ReadModuleImage(ZuString(), moduleImages) == nullptr) {
      RemoveProgram(program);
      return nullptr;
    }
  }
  return program;
}

int32_t ZiInterp::RemoveProgram(ZiProgramDecl* program) {
  int32_t at = programs_.IndexOf(program);
  if (at < 0) return -1;
  programs_.RemoveAt(at);
  delete program;
  return 0;
}
