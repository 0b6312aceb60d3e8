/*
 * Turns modules and programs into lists of memory buffers and builds a module back from such a
 * list. A module gives a header buffer, followed on request by the chunks of its symbols. A
 * program puts its own header in front and records how many buffers each module gave, so that the
 * flat list can be split again. Reading takes one module's buffers in that same order, adds a
 * declaration to the program and removes it if the symbols cannot be read.
 */
#include "engine/zimodule.h"
#include "engine/zipending.h"
#include "engine/ziprogram.h"
#include "engine/zwbi_scope.h"
#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "symbols/biimage.h"
#include "symbols/bisym_objects.h"
#include "symbols/zulbuffer.h"
#include "symbols/zwbi_hooks.h"

namespace {

void SetFailure(std::string* failure, std::string reason) {
  if (failure) *failure = std::move(reason);
}

// The bytes the stream wrote into its chunk, as a buffer that takes them over.
ZuLBuffer* TakeChunk(ChunkStream& stream, uint32_t index) {
  return new ZuLBuffer(stream.ChunkBuffer(index), stream.ChunkLength(index), false);
}

}  // namespace

int32_t ZiModuleDecl::Archive(ZuPtrArray& buffers, int32_t withSymbols) {
  ChunkStream header;
  header.PushChunk(nullptr, 0);
  WriteModuleHeader(header, {NameText(), ModuleType(), Attributes()});
  header.Shrink();
  buffers.Append(TakeChunk(header, 0));
  header.Free(false);
  if (withSymbols != 0) {
    ChunkStream symbols;
    WriteModuleSymbolsInScope(Symbol(), symbols);
    symbols.Shrink();
    for (uint32_t i = 0; i < symbols.ChunkCount(); ++i) buffers.Append(TakeChunk(symbols, i));
    symbols.Free(false);
  }
  return 0;
}

int32_t ZiProgramDecl::Archive(ZuPtrArray& buffers, int32_t withModules) {
  // The header comes first but needs the modules' buffer counts, so a null holds its slot until
  // they are known. Two modules of 3 and 2 buffers give the counts 3 and 2 and add 6 buffers in
  // all.
  int32_t headerAt = buffers.Count();
  buffers.Append(nullptr);
  ProgramImageHeader header{NameText(), {}};
  if (withModules == 1) {
    for (int32_t i = 0; i < ChildCount(); ++i) {
      ZuPtrArray moduleBuffers;
      static_cast<ZiModuleDecl*>(Child(i))->Archive(moduleBuffers, 1);
      header.moduleBufferCounts.push_back(moduleBuffers.Count());
      buffers.AppendArray(moduleBuffers);
    }
  }
  ChunkStream stream;
  stream.PushChunk(nullptr, 0);
  WriteProgramHeader(stream, header);
  stream.Shrink();
  buffers.SetAt(headerAt, TakeChunk(stream, 0));
  stream.Free(false);
  return 0;
}

ZiModuleDecl* ZiProgramDecl::ReadModuleImage(const ZuString& name, const ZuPtrArray& images,
                                             std::string* failure,
                                             std::vector<const BiSymbol*>* uncheckedCode) {
  ChunkStream stream;
  for (int32_t i = 0; i < images.Count(); ++i) {
    auto* buffer = static_cast<ZuLBuffer*>(images.GetAt(i));
    stream.PushChunk(buffer->Data(), buffer->Length());
  }
  stream.SelectChunk(0);
  ModuleImageHeader header;
  try {
    ZuImageReadGuard reading;
    header = ReadModuleHeader(stream);
  } catch (const ZuReadFailure& readFailure) {
    SetFailure(failure, "the module header cannot be read: " + readFailure.reason);
    stream.Free(false);
    return nullptr;
  }
  // A name from the caller wins over the stored one. The duplicate check uses the final name and
  // comes before anything is added to the program.
  ZuString moduleName = name.IsEmpty() ? ZuString(header.name.c_str()) : name;
  if (FindMember(moduleName) != nullptr) {
    SetFailure(failure, std::string("the program has a module named ") + moduleName.Text());
    stream.Free(false);
    return nullptr;
  }
  auto* module = new ZiModuleDecl(moduleName, this, header.moduleType, header.attributes);
  AppendChild(module);
  // While the symbols are read, these hooks record declarations as pending. A failed read discards
  // them before the module is removed; a good one has the module adopt them at the end.
  SetDeclarationHooks(RecordPendingDeclaration, RecordPendingDeclarationEnd);
  BiSymbol* symbol = nullptr;
  int32_t result =
      ReadModuleSymbols(NameText(), moduleName.Text(), stream, module, this, &symbol, failure,
                        uncheckedCode);
  stream.Free(false);
  module->SetSymbol(symbol);
  bool sound = result == 0;
  if (!sound) DiscardPendingDeclarations();
  SetDeclarationHooks(nullptr, nullptr);
  if (!sound) {
    RemoveMember(module, true);
    return nullptr;
  }
  AdoptProgramSymbol(symbol);
  ZuPtrArray adopted;
  module->AdoptPendingDeclarations(nullptr, false, adopted);
  return module;
}
