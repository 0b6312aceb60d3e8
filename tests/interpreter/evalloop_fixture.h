#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "interpreter/bievprim.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievstart.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bithread.h"
#include "platform/codepage.h"
#include "platform/oleauto.h"
#include "symbols/biproc.h"
#include "symbols/bisym_objects.h"
#include "symbols/bitypes.h"
#include "symbols/builtin_slots.h"
#include "tests/interpreter/pcode_assembler.h"

// The set-up of the evaluator tests: the evaluator's engine services, p-code
// running (engine mode 2), exit-on-End clear, a program with one module,
// procedures made here with hand-assembled code, and built-in calls (opcode
// 6) answered by actions the test gives per slot. Reported run-time errors
// are recorded. Every allocator block and BSTR a test makes must be freed.
class EvalLoopTest : public testing::Test {
protected:
  using Action = std::function<void(ValueCell*& top)>;

  void SetUp() override {
    ASSERT_TRUE(CodePageSelect("C"));
    previousServices_ = ZuGetEngineServices();
    StartEvaluator();
    ZuEngineServices services = ZuGetEngineServices();
    services.errorHook = RecordError;
    ZuSetEngineServices(services);
    previousEvalServices_ = GetEvalServices();
    GetEvalServices() = {};
    GetEvalServices().callBuiltIn = RunFakeBuiltIn;
    previousExitOnEnd_ = SetExitOnEnd(0);
    previousMode_ = SetEngineMode(EngineModeRun);
    actions_.clear();
    reported_.clear();
    program_ = NewSymbol("prog", kSymbolProgram);
    module_ = NewSymbol("mod", kSymbolModule);
    module_->program = program_;
    module_->parent = program_;
    SymbolObjectNumber(module_);  // the object table exists before the count
    FreeErrorFormatBuffer();      // an earlier test's, so that the count holds
    liveBlocks_ = ZuLiveBlockCount();
    liveStrings_ = SysLiveStringCount();
  }

  void TearDown() override {
    for (BiSymbol* symbol : symbols_) FreeSymbol(symbol);
    FreeErrorFormatBuffer();  // kept between reports, made by the first one
    EXPECT_EQ(ZuLiveBlockCount(), liveBlocks_) << "allocator blocks leaked";
    FreeSymbol(module_);
    FreeSymbol(program_);
    EXPECT_EQ(SysLiveStringCount(), liveStrings_) << "BSTRs leaked";
    EXPECT_EQ(CurrentThreadState(), nullptr);
    EXPECT_EQ(CurrentFrame(), nullptr);
    SetEngineMode(previousMode_);
    SetExitOnEnd(previousExitOnEnd_);
    GetEvalServices() = previousEvalServices_;
    ZuSetEngineServices(previousServices_);
    CodePageSelect(nullptr);
  }

  // A BASIC procedure (kind 6) of the module with an object number; a
  // function gets its result slot at the start of the frame.
  BiSymbol* Procedure(const char* name, int32_t resultType = kTypeNone) {
    BiSymbol* procedure = Keep(NewSymbol(name, kSymbolProcedure));
    procedure->module = module_;
    procedure->parent = module_;
    procedure->typeCode = resultType;
    procedure->flags = kFlagDefined;
    if (resultType != kTypeNone && resultType != kTypeUserType) {
      procedure->size = BuiltinTypeLayout(resultType).size;
      AllocateFrameSlot(procedure, procedure, false, true);
    }
    SymbolObjectNumber(procedure);
    return procedure;
  }

  // Appends a parameter with a slot in the procedure's frame.
  BiSymbol* Parameter(BiSymbol* procedure, int32_t typeCode, bool byReference) {
    BiSymbol* parameter = Keep(NewSymbol("p", kSymbolVariable));
    parameter->typeCode = typeCode;
    parameter->size = BuiltinTypeLayout(typeCode).size;
    parameter->storageClass = kStorageFrame;
    parameter->flags = kFlagDefined | (byReference ? kFlagByRef : 0);
    AllocateFrameSlot(parameter, procedure, true, false);
    ProcedureWords& words = procedure->kindWords.procedure;
    BiSymbol** link = &words.parameters;
    while (*link) link = &(*link)->sibling;
    *link = parameter;
    ++words.parameterCount;
    return parameter;
  }

  static int32_t Offset(const BiSymbol* variable) {
    return static_cast<int32_t>(variable->kindWords.variable.offset);
  }

  void SetCode(BiSymbol* procedure, const PcodeAssembler& code, int32_t stackDepth = 8) {
    CodeBlock*& block = procedure->kind == kSymbolCodeBlock ? procedure->kindWords.codeBlock.code
                                                             : procedure->kindWords.procedure.code;
    PcodeAssembler::FreeCodeBlock(block);
    block = code.Build(stackDepth);
  }

  // Runs the code of a fresh procedure "Main" that ends with Return.
  int32_t RunCode(const std::function<void(PcodeAssembler&)>& emit) {
    BiSymbol* main = Procedure("Main");
    PcodeAssembler code(main->objectNumber);
    emit(code);
    code.Emit(kOpReturn);
    SetCode(main, code);
    return Run(main);
  }

  // Runs the procedure to its end on a fresh state: the run's result.
  static int32_t Run(BiSymbol* procedure, std::vector<void*> arguments = {}, void* result = nullptr) {
    ThreadState* state = Start(procedure, std::move(arguments), result);
    if (!state) return -100;
    int32_t outcome = ContinueThreadState(state, kModeRun);
    FreeThreadState(state);
    return outcome;
  }

  static ThreadState* Start(BiSymbol* procedure, std::vector<void*> arguments = {},
                     void* result = nullptr) {
    ThreadState* state = nullptr;
    EXPECT_EQ(CreateThreadState(procedure, arguments.data(), result, nullptr, &state), 0);
    return state;
  }

  // What built-in slot s does when the code calls it.
  static void OnBuiltIn(int32_t slot, Action action) { actions_[slot] = std::move(action); }

  static void PushInteger(ValueCell*& top, int16_t value) {
    *top = {};
    (top++)->integer = value;
  }
  static void PushLong(ValueCell*& top, int32_t value) {
    *top = {};
    (top++)->longValue = value;
  }
  static void PushAddress(ValueCell*& top, void* address) {
    *top = {};
    (top++)->address = address;
  }

  struct Reported {
    int32_t number;
    int32_t line;
  };
  static inline std::vector<Reported> reported_;

  BiSymbol* module_ = nullptr;
  BiSymbol* program_ = nullptr;

  BiSymbol* Keep(BiSymbol* symbol) {
    symbols_.push_back(symbol);
    return symbol;
  }

private:
  static int32_t* RunFakeBuiltIn(ThreadState*, int32_t* pc, ValueCell** top) {
    int32_t slot = *pc++;
    if (BuiltInSlotTakesObjectNumber(slot)) ++pc;
    auto action = actions_.find(slot);
    EXPECT_NE(action, actions_.end()) << "no action for built-in slot " << slot;
    if (action != actions_.end()) action->second(*top);
    return pc;
  }

  static void RecordError(ZiDecl*, int32_t number, char* text, uint16_t line, uint16_t,
                          uint16_t) {
    reported_.push_back({number, line});
    ZuFree(text);
  }

  static void FreeSymbol(BiSymbol* symbol) {
    if (symbol->objectNumber) ClearObject(symbol->objectNumber);
    if (symbol->kind == kSymbolProcedure)
      PcodeAssembler::FreeCodeBlock(symbol->kindWords.procedure.code);
    if (symbol->kind == kSymbolCodeBlock)
      PcodeAssembler::FreeCodeBlock(symbol->kindWords.codeBlock.code);
    ZuFree(symbol->name);
    ZuFree(symbol);
  }

  static inline std::map<int32_t, Action> actions_;
  std::vector<BiSymbol*> symbols_;
  ZuEngineServices previousServices_{};
  EvalServices previousEvalServices_{};
  int32_t previousExitOnEnd_ = 0;
  int32_t previousMode_ = 0;
  int64_t liveBlocks_ = 0;
  int64_t liveStrings_ = 0;
};
