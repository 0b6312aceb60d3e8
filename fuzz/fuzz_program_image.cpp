// Loads fuzzed program images and runs the ones the engine accepts. Seeded
// with the images of the behaviour tests (tq5_testhost --save-image), each
// mutation is a damaged object file: it is refused with a reason, or it
// runs within its statement budget without crashing, exiting or hanging.
//
// Input: the buffers of the test host's object file without its "QUNDA",
// each a 32-bit little-endian length and that many bytes. An accepted
// program's Main runs for at most kStatementBudget statements, stepping;
// MsgBox and InputBox$ show nothing, as every host has them (InputBox$
// answers the empty text). A nested run (a destructor's, an initializer's)
// runs to its end as in any host: a damaged one that loops for ever is
// found by libFuzzer's -timeout, and is no fault of the engine. The console
// "Print" is there as in a host, so images of programs that print load and
// print (to /dev/null).
// Every String a load or a run makes is let go by the time the program is
// removed: the count of live Strings is checked after each input, since
// the allocator's free lists can hold a stale pointer that keeps a leaked
// String out of the leak checker's sight. So is every object number the
// program took: one left in use would make later images be refused.
// Run it in a scratch directory: a mutated program may write files there.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "broker/zynbroker.h"
#include "broker/zynview.h"
#include "calls/zbiconsoleprint.h"
#include "calls/zbiregistry.h"
#include "engine/ziinterp.h"
#include "engine/zimodule.h"
#include "engine/ziprogram.h"
#include "engine/zithread.h"
#include "foundation/bistringcell.h"
#include "interpreter/bibuiltin.h"
#include "platform/oleauto.h"
#include "symbols/bisym_objects.h"
#include "symbols/zulbuffer.h"
#include "values/bistringvalue.h"

namespace {

constexpr int32_t kMaxBuffers = 64;
constexpr int32_t kStatementBudget = 2000;

int16_t SilentMsgBox(BiString text, int32_t, BiString title) {
  FreeTemporaryString(text.text, text.length);
  FreeTemporaryString(title.text, title.length);
  return 1;
}

// InputBox$ answers the empty text, as after Cancel.
BiString SilentInputBox(BiString prompt, BiString title, BiString defaultText, int32_t, int32_t) {
  FreeTemporaryString(prompt.text, prompt.length);
  FreeTemporaryString(title.text, title.length);
  FreeTemporaryString(defaultText.text, defaultText.length);
  return BiString{SharedEmptyText(), 0, 0};
}

// The interpreter of a host: its MsgBox and InputBox$, and its code adapter with the
// console Print on the search list.
ZiInterp* Setup() {
  static ZiInterp interp;
  BuiltInHostRoutines host = RegisterHostBuiltIns({});
  host.msgBox = SilentMsgBox;
  host.inputBox = SilentInputBox;
  RegisterHostBuiltIns(host);
  ZynBroker* broker = ZynBroker::Acquire();
  auto* view = new ZynSimpleView(broker, nullptr, ZuIntern("TQ5RVNInterp"), 0, 0);
  view->AddRef();
  broker->AddView(view);
  auto* codeAdapter = new ZynCodeAdapter(broker, ZuIntern("BasicInterpreter"), 0, 0);
  codeAdapter->AddRef();
  broker->AddAdapter(codeAdapter);
  RegisterConsolePrint(codeAdapter);
  ZbiSearchHostServices(interp.SearchList(), codeAdapter, broker);
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  return &interp;
}

// The buffers of the input; false when it is no list of buffers.
bool SplitBuffers(const uint8_t* data, size_t size, ZuPtrArray& buffers) {
  while (size >= sizeof(uint32_t) && buffers.Count() < kMaxBuffers) {
    uint32_t length;
    std::memcpy(&length, data, sizeof length);
    data += sizeof length;
    size -= sizeof length;
    if (length > size) return false;
    buffers.Append(new ZuLBuffer(reinterpret_cast<char*>(const_cast<uint8_t*>(data)), length, true));
    data += length;
    size -= length;
  }
  return size == 0 && buffers.Count() > 0;
}

void DeleteBuffers(ZuPtrArray& buffers) {
  for (int32_t i = 0; i < buffers.Count(); ++i) delete static_cast<ZuLBuffer*>(buffers.GetAt(i));
  buffers.RemoveAll();
}

void RunMain(ZiProgramDecl* program) {
  auto* procedure = dynamic_cast<ZiProcedureDecl*>(program->FindEntry(ZuString("Main")));
  if (procedure == nullptr) return;
  ZiThread* thread = program->NewThread();
  int32_t state = thread->Start(procedure, nullptr, nullptr, true, nullptr);
  for (int32_t step = 0;
       step < kStatementBudget && (state == kThreadReady || state == kThreadStepping); ++step)
    state = thread->Continue(kActionStepInto);
  program->DeleteThread(thread);
  program->ResetModules();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ZiInterp* interp = Setup();
  const int64_t liveStrings = SysLiveStringCount();
  const int32_t objectNumbers = ObjectSlotsInUse();
  ZuPtrArray buffers;
  const bool split = SplitBuffers(data, size, buffers);
  std::string failure;
  ZiProgramDecl* program =
      split ? interp->CreateProgram({ZuString(), nullptr, buffers}, &failure) : nullptr;
  DeleteBuffers(buffers);
  if (program == nullptr) {
    if (split && failure.empty()) __builtin_trap();  // every refusal says why
  } else {
    RunMain(program);
    interp->RemoveProgram(program);
  }
  if (SysLiveStringCount() != liveStrings) __builtin_trap();  // a String was kept
  if (ObjectSlotsInUse() != objectNumbers) __builtin_trap();  // a record was kept
  return 0;
}
