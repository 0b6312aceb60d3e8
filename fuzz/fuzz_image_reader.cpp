// Reads fuzzed module images. Whatever the bytes, a read either restores a
// module or fails with a reason; it never crashes, exits or allocates
// without bound, and a failed read leaves nothing behind.
//
// Input: the image's buffers, each a 32-bit little-endian length and that
// many bytes (as an object file holds them, without its "QUNDA"); the first
// is the module header. A module read is removed again, with whatever the
// symbol tables keep past it, so every input starts from the same tables.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zuengine.h"
#include "foundation/zuexcept.h"
#include "symbols/bidestroy.h"
#include "symbols/biimage.h"
#include "symbols/bipredef.h"
#include "symbols/bisym_scope.h"
#include "symbols/bisym_table.h"

namespace {

constexpr size_t kMaxBuffers = 8;
constexpr char kProgram[] = "Fuzz";

void NativeService() {}

// The engine as far as the reader needs it, and a program that a module of
// its own keeps alive between inputs.
BiSymbol* Setup() {
  InitSymbolTables();
  ZuEngineServices services = ZuGetEngineServices();
  services.destroyModule = DestroySymbol;
  services.nativeService = [](const char* name) -> void* {
    return NamesEqual(name, "NativeService") ? reinterpret_cast<void*>(&NativeService) : nullptr;
  };
  ZuSetEngineServices(services);
  BiSymbol* keeper = EnterModuleScope(kProgram, "Keeper");
  SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
  return keeper->program;
}

// Destroys every symbol of the program that the name tables still hold:
// what the module keeps past itself by design (external symbols,
// program-level types). A local bound elsewhere is only unlinked here; its
// procedure frees it. Each destruction may take others out of a chain, so
// a chain is searched again from its head after one.
void DestroyLeftovers(const BiSymbol* program) {
  TypeTeardown teardown;
  NameTables& tables = SymbolNameTables();
  for (BiSymbol** table : {tables.types, tables.others}) {
    for (int32_t bucket = 0; bucket < kNameBuckets; ++bucket) {
      for (;;) {
        BiSymbol* symbol = table[bucket];
        while (symbol && symbol->program != program) symbol = symbol->next;
        if (!symbol) break;
        symbol->flags &= ~kFlagDeclaredToHost;
        DestroySymbol(symbol);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BiSymbol* program = Setup();

  // Each buffer an exact-size heap block, so that the sanitizer sees any
  // byte read past one.
  std::vector<std::unique_ptr<char[]>> buffers;
  ChunkStream stream;
  while (size >= 4 && buffers.size() < kMaxBuffers) {
    uint32_t length;
    std::memcpy(&length, data, 4);
    data += 4;
    size -= 4;
    if (length > size) length = static_cast<uint32_t>(size);
    buffers.push_back(std::make_unique<char[]>(length));
    if (length) std::memcpy(buffers.back().get(), data, length);
    stream.PushChunk(buffers.back().get(), length);
    data += length;
    size -= length;
  }
  stream.SelectChunk(0);

  bool headerRead = true;
  try {
    ZuImageReadGuard reading;
    ReadModuleHeader(stream);
  } catch (const ZuReadFailure& failure) {
    headerRead = false;  // a damaged header ends the read; that is expected
    if (failure.reason.empty()) __builtin_trap();
  }
  BiSymbol* module = nullptr;
  std::string failure;
  if (headerRead) {
    if (ReadModuleSymbols(kProgram, nullptr, stream, nullptr, nullptr, &module, &failure) == 0)
      RemoveModuleSymbol(module);
    else if (failure.empty())
      __builtin_trap();  // every refusal says why
  }
  DestroyLeftovers(program);
  SymbolScopeState() = {nullptr, nullptr, kScopeModule, nullptr, nullptr};
  stream.Free(false);
  return 0;
}
