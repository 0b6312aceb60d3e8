/*
 * Makes native function pointers at run time whose calls end up in a C++ handler. ZynMakeThunk
 * ties a libffi closure to a heap record; each native call enters ThunkBody, which prepares the
 * arguments and the result and runs the handler with a cursor. The user count gates creation, so
 * ZynThunkFacilityAcquire must come first, and the last release frees the remaining thunks.
 */
#include "broker/zynthunk.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/zunativecallerror.h"

namespace {

// The closure refers to this record and to its signature's call interface, so both must live as
// long as the closure. The closure field is the address to free, and code is the one to call.
struct ThunkRecord {
  std::unique_ptr<ZynForeignSignature> signature;
  ZynThunkHandler handler;
  void* user;
  ffi_closure* closure;
  void* code;
};

int32_t g_users = 0;
std::vector<ThunkRecord*> g_thunks;

void FreeRecord(ThunkRecord* record) {
  ffi_closure_free(record->closure);
  delete record;
}

// libffi hands small integer results back as a whole register: the
// handler's value, stored at its own width, is extended to it.
void WidenSmallResult(const ffi_type* type, void* result) {
  // A signed 8-bit 0xFF becomes -1 across the whole register, an unsigned one 255.
  unsigned char* bytes = static_cast<unsigned char*>(result);
  ffi_sarg wide = 0;
  switch (type->type) {
    case FFI_TYPE_SINT8: wide = *reinterpret_cast<int8_t*>(bytes); break;
    case FFI_TYPE_UINT8: wide = *bytes; break;
    case FFI_TYPE_SINT16: { int16_t v; std::memcpy(&v, bytes, 2); wide = v; break; }
    case FFI_TYPE_UINT16: { uint16_t v; std::memcpy(&v, bytes, 2); wide = v; break; }
    case FFI_TYPE_SINT32: { int32_t v; std::memcpy(&v, bytes, 4); wide = v; break; }
    case FFI_TYPE_UINT32: { uint32_t v; std::memcpy(&v, bytes, 4); wide = v; break; }
    default: return;
  }
  std::memcpy(bytes, &wide, sizeof wide);
}

// The body every thunk shares: floats that arrived widened are narrowed in
// place, the result starts as zeros, and the handler runs with a cursor.
// No C++ exception leaves it: the C code that called the thunk lies below.
void ThunkBody(ffi_cif* cif, void* result, void** arguments, void* data) {
  const ThunkRecord& record = *static_cast<const ThunkRecord*>(data);
  const ZynForeignSignature& signature = *record.signature;
  for (uint32_t k = 0; k < signature.ArgumentCount(); ++k) {
    if (signature.Pass(k) != ZynForeignPass::WidenedFloat) continue;
    double widened;
    std::memcpy(&widened, arguments[k], sizeof widened);
    const float narrowed = static_cast<float>(widened);
    std::memcpy(arguments[k], &narrowed, sizeof narrowed);
  }
  // Zeroing first means that a handler which raises before storing a direct result still returns
  // zeros.
  if (cif->rtype->type != FFI_TYPE_VOID)
    std::memset(result, 0, signature.ResultIsSmallInteger() ? sizeof(ffi_arg) : cif->rtype->size);
  ZynArgCursor cursor(signature, arguments, result);
  const int32_t error = ZuCatchRunTimeError([&] { record.handler(record.user, cursor); });
  if (error != 0) ZuSetNativeCallError(error);
  if (signature.ResultIsSmallInteger()) WidenSmallResult(cif->rtype, result);
}

}  // namespace

void ZynThunkFacilityAcquire() { ++g_users; }

void ZynThunkFacilityRelease() {
  // The count is tested before it is lowered, so a surplus release does nothing.
  if (g_users == 0 || --g_users > 0) return;
  for (ThunkRecord* record : g_thunks) FreeRecord(record);
  g_thunks.clear();
}

void* ZynMakeThunk(std::unique_ptr<ZynForeignSignature> signature, ZynThunkHandler handler,
                   void* user) {
  if (g_users == 0 || !signature || handler == nullptr) return nullptr;
  auto* record = new ThunkRecord{std::move(signature), handler, user, nullptr, nullptr};
  record->closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &record->code));
  // Whether allocation or preparation fails, deleting the record also releases the signature it
  // took over.
  if (record->closure == nullptr ||
      ffi_prep_closure_loc(record->closure, record->signature->Cif(), ThunkBody, record,
                           record->code) != FFI_OK) {
    if (record->closure != nullptr) ffi_closure_free(record->closure);
    delete record;
    return nullptr;
  }
  g_thunks.push_back(record);
  return record->code;
}

// A handler must not free the thunk it is running in, because ThunkBody reads the record's
// signature after the handler returns.
void ZynFreeThunk(void* thunk) {
  auto found = std::find_if(g_thunks.begin(), g_thunks.end(),
                            [thunk](const ThunkRecord* record) { return record->code == thunk; });
  if (found == g_thunks.end()) return;
  FreeRecord(*found);
  g_thunks.erase(found);
}
