#include "calls/bigeneralcall.h"

#include <cstring>

#include "broker/zynargument.h"
#include "broker/zyncallplan.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"
#include "broker/zyntype.h"
#include "calls/bicallbinding.h"
#include "calls/bicallbindings.h"
#include "calls/bicallfailure.h"
#include "calls/bicallplancache.h"
#include "calls/bimembercall.h"
#include "calls/bigeneralcall_internal.h"
#include "calls/binativeroutine.h"
#include "calls/zbiinterptypes.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zuatom.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bicallcontext.h"
#include "symbols/bisym_objects.h"
#include "symbols/builtin_slots.h"
#include "symbols/opcodes.h"

// The general call: the target is found by its kind, described to the
// object broker as a call descriptor, and called through a call plan that
// the instruction keeps when it lies in a BASIC procedure.

namespace {

constexpr int32_t kCallProcedure = 0;
constexpr int32_t kCallBuiltIn = 1;
constexpr int32_t kCallDeclared = 2;
constexpr int32_t kCallMember = 3;
constexpr int32_t kCallDefaultAssignment = 5;
constexpr int32_t kStateBuiltIn = 1;
constexpr int32_t kStateForeign = 6;
// Descriptor flags of a built-in routine: every value is an extra one of
// a variadic function, and nothing runs after the call.
constexpr uint32_t kBuiltInDescriptorFlags = 288;

// What a broker failure names the target as.
constexpr int32_t kFailureInProcedure = 4;
constexpr int32_t kFailureInAccessor = 5;

[[noreturn]] void RaiseWithName(int32_t number, const char* name) {
  RaiseErrorWithText(number, const_cast<char*>(name), static_cast<uint32_t>(std::strlen(name)));
  InternalError(-1, __LINE__, "bievcall");
}

// Nothing of the registry answers to the procedure: a member of a class or
// property is not available on the object (422), anything else not found
// (35).
[[noreturn]] void RaiseBindFailure(BiSymbol* procedure) {
  BiSymbol* parent = procedure->parent;
  if (parent && parent->kind == kSymbolProperty) RaiseWithName(kPropertyNotAvailable, parent->name);
  if (parent && parent->kind == kSymbolType) RaiseWithName(kPropertyNotAvailable, procedure->name);
  RaiseError(kNoEntryPoint);
  InternalError(-1, __LINE__, "bievcall");
}

// A binding that names a BASIC member (a data member or a BASIC
// procedure): the general call does not enter those yet.
[[noreturn]] void RaiseBasicMemberNotCallable(BiSymbol* procedure) {
  RaiseWithName(kMethodNotFound, procedure->name);
}

[[noreturn]] void RaiseNotAvailable(const char* what) { RaiseWithName(kNotAvailable, what); }

// The procedure a kind-0 call names: a property stands for its accessor
// whose native entry the call names.
BiSymbol* CalledProcedure(BiSymbol* symbol, void* entry) {
  if (symbol->kind != kSymbolProperty) return symbol;
  const PropertyWords& property = symbol->kindWords.property;
  for (BiSymbol* accessor : {property.letAccessor, property.setAccessor, property.getAccessor}) {
    if (accessor && accessor->kind == kSymbolNative && accessor->kindWords.native.entry == entry)
      return accessor;
  }
  InternalError(-1, __LINE__, "bievcall");
}

// A registry procedure bound when its module loaded (kind 0): the entry
// and the procedure, then its binding record.
void ResolveRegistryProcedure(CallTarget& target, int32_t** pc) {
  void* entry = ObjectEntry(*(*pc)++);
  BiSymbol* symbol = ObjectSymbol(*(*pc)++);
  if (!symbol) InternalError(-1, __LINE__, "bievcall");
  BiSymbol* procedure = CalledProcedure(symbol, entry);
  CallCacheEntry* record = BindRegistryCall(procedure);
  if (!record) RaiseBindFailure(procedure);
  if (record->callingState == kCallingDataMember || record->callingState == kCallingBasic)
    RaiseBasicMemberNotCallable(procedure);
  const bool accessor = procedure->parent && procedure->parent->kind == kSymbolProperty;
  target.symbol = procedure;
  target.name = accessor ? procedure->parent->name : procedure->name;
  target.entry = record->entry;
  target.convention = record->callingState;
  // A run-time service is described by its declared parameters.
  if (!record->function) target.parameterCount = record->parameterCount;
  // A Let accessor that declares an Integer result gives none.
  const bool letAccessor = accessor && procedure->parent->kindWords.property.letAccessor == procedure;
  target.declaredResult =
      letAccessor && record->resultType == kTypeInteger ? kTypeNone : record->resultType;
  target.binding = record;
  target.procedureKind = accessor ? kFailureInAccessor : kFailureInProcedure;
}

// Reads the target operands of the kind (pc after the kind word).
CallTarget ResolveTarget(int32_t kind, int32_t** pc) {
  CallTarget target{};
  target.kind = kind;
  switch (kind) {
    case kCallBuiltIn: {
      const int32_t slot = *(*pc)++;
      const BuiltInSlotInfo* info = BuiltInSlotLookup(slot);
      if (!info) InternalError(-1, __LINE__, "bievcall");
      if (info->shape == BuiltInShape::New) ++*pc;
      target.name = "builtin";
      target.entry = reinterpret_cast<void*>(BuiltInHandler(slot));
      if (!target.entry) RaiseMissingRoutine(slot);
      target.convention = kStateBuiltIn;
      target.declaredResult = kTypeNone;
      return target;
    }
    case kCallDeclared: {
      BiSymbol* routine = ObjectSymbol(*(*pc)++);
      if (!routine || routine->kind != kSymbolRoutine) InternalError(-1, __LINE__, "bievcall");
      target.symbol = routine;
      target.name = routine->name;
      target.entry = ResolveNativeRoutine(routine);
      target.convention = kStateForeign;
      // The native gives text as a C string.
      const int32_t result = routine->typeCode;
      target.declaredResult = result == kTypeString || result == kTypeFixedString ? kTypeCString
                              : result == 0                                       ? kTypeNone
                                                                                  : result;
      target.parameters = NativeParameters(routine, &target.parameterCount);
      return target;
    }
    case kCallProcedure:
      ResolveRegistryProcedure(target, pc);
      return target;
    case 4:
      // A class name called as a procedure needs the registry's member
      // binding of its constructor.
      RaiseNotAvailable("object broker");
    default:
      InternalError(-1, __LINE__, "bievcall");
  }
}

// A foreign routine writes back String variables passed by reference
// through copies: those of this call (the write-back that follows it)
// measure their text again, since the routine may have written into it.
void MarkTextWriteBacks(const int32_t* next) {
  if (*next != kOpWriteBack) return;
  int32_t count = next[1];
  CallFrame* frame = CurrentFrame();
  for (TemporaryRecord* record = frame ? frame->writeBacks : nullptr; record && count > 0;
       record = record->next, --count) {
    if (record->typeCode == kTypeString) record->typeCode = kTypeCString;
    else if (record->typeCode == (kTypeString | kTypeByRef)) record->typeCode = kTypeCString | kTypeByRef;
  }
}

// The descriptor of the target: its arguments as the plan's sources are.
ZynFunction* MakeDescriptor(const CallTarget& target, const CallArgument* arguments, int32_t n) {
  // A registry target's own function matches the arguments.
  if (target.binding && target.binding->function) {
    target.binding->function->AddRef();
    return target.binding->function;
  }
  ZynType* result = target.declaredResult == kTypeNone ? nullptr
                                                       : ZbiCvtFromInterpType(target.declaredResult);
  const bool builtIn = target.kind == kCallBuiltIn;
  auto* descriptor = new ZynCodedFunction(ZuIntern(target.name), result, false, false,
                                          builtIn ? kBuiltInDescriptorFlags : 0, target.entry,
                                          ZbiCvtFromInterpCallConv(target.convention));
  descriptor->AddRef();
  if (!builtIn) {
    for (int32_t p = 0; p < target.parameterCount; ++p) {
      const CallArgument* argument = p < n ? &arguments[p] : nullptr;
      ZynType* type = argument && argument->type ? argument->type : ZbiCvtFromInterpType(kTypeAddress);
      descriptor->AddArgument(new ZynArgument(ZuIntern(""), type, argument ? argument->flags : 0));
    }
  }
  return descriptor;
}

// Where the instruction's plan is kept: the code block of the BASIC
// procedure that runs it, unless the frame belongs to another run.
CallPlanCache* CacheOfFrame(const int32_t* instruction, int32_t* codeIndex) {
  CallFrame* frame = CurrentFrame();
  if (!frame || frame->boundary || !frame->procedure || frame->procedure->kind != kSymbolProcedure)
    return nullptr;
  CodeBlock* code = ProcedureCode(frame->procedure);
  if (!code || frame->codeBase != code->code) return nullptr;
  *codeIndex = static_cast<int32_t>(instruction - frame->codeBase);
  if (*codeIndex < 0 || *codeIndex >= code->wordCount) return nullptr;
  return CallPlanCache::Of(code);
}

// The plan and descriptor of one call, given back at its end unless the
// cache keeps them.
struct PlanHolder {
  ZynCallPlan* plan = nullptr;
  ZynFunction* descriptor = nullptr;
  bool cached = false;
  ~PlanHolder() {
    if (cached) return;
    ZynFreeCallPlan(plan, 0);
    ZynRelease(descriptor);
  }
};

// Arguments released on every way out of the call.
struct ArgumentRelease {
  CallArgument* arguments;
  int32_t n;
  ~ArgumentRelease() { ReleaseArguments(arguments, n); }
};

void BuildPlan(const CallTarget& target, CallArgument* arguments, int32_t n, PlanHolder& holder) {
  holder.descriptor = MakeDescriptor(target, arguments, n);
  ZynVector sources(false);
  CallArray<uint32_t> flags(static_cast<size_t>(n) + 1);
  for (int32_t p = 0; p < n; ++p) {
    sources.Append(arguments[p].type);
    flags[p] = arguments[p].flags;
  }
  ZynType* result = target.declaredResult == kTypeNone ? nullptr
                                                       : ZbiCvtFromInterpType(target.declaredResult);
  ZynException* failure = ZynBuildCallPlan(&holder.plan, holder.descriptor, nullptr, &sources,
                                           result, flags.Data(), 0, nullptr, 0);
  if (failure) {
    holder.plan = nullptr;
    RaiseCallFailure(failure, target.procedureKind, target.name);
  }
}

}  // namespace

int32_t* GeneralCall(ThreadState* state, int32_t* pc, ValueCell** top, GeneralCallEntry* entry) {
  const int32_t* instruction = pc - 1;
  const int32_t n = *pc++;
  const int32_t kind = *pc++;
  if (kind == kCallMember || kind == kCallDefaultAssignment)
    return CallObjectMember(state, pc, top, n, kind, entry);
  const CallTarget target = ResolveTarget(kind, &pc);
  const int32_t* typeWords = pc;
  pc += n;
  const int32_t expected = *pc++ & ~kTypeByRefTemp;
  pc++;  // the result size, for results the callee writes into a block
  CheckResultTypes(target.declaredResult, expected);
  // The cell of the result: the deepest argument's, or the top.
  ValueCell* cells = *top - n;
  if (expected != kTypeNone && expected != kTypeVariant && expected != kTypeInteger &&
      expected != kTypeInt32 && expected != kTypeLong && expected != kTypeSingle &&
      expected != kTypeDouble && expected != kTypeCurrency && expected != kTypeString &&
      expected != kTypeCString && expected != kTypeObject)
    RaiseError(kInternalError);

  CallArray<CallArgument> arguments(static_cast<size_t>(n));
  TakeArguments(arguments.Data(), n, cells, typeWords);
  ArgumentRelease release{arguments.Data(), n};
  PrepareArguments(target, arguments.Data(), n, typeWords);
  const bool runtimeService = target.binding && !target.binding->function;
  if (kind == kCallDeclared || runtimeService) MarkTextWriteBacks(pc);

  PlanHolder holder;
  int32_t codeIndex = 0;
  CallPlanCache* cache = CacheOfFrame(instruction, &codeIndex);
  if (CallPlanEntry* entry = cache ? cache->Find(codeIndex) : nullptr) {
    holder.plan = entry->plan;
    holder.descriptor = entry->descriptor;
    holder.cached = true;
  } else {
    BuildPlan(target, arguments.Data(), n, holder);
    if (cache) holder.cached = cache->Store(codeIndex, {holder.plan, holder.descriptor, nullptr});
  }

  CallArray<void*> values(static_cast<size_t>(n));
  for (int32_t p = 0; p < n; ++p) values[p] = arguments[p].value;
  ValueCell result{};
  *top = cells;
  ZynException* failure = nullptr;
  {
    CallContext context(state);
    failure = ZynExecuteCallPlan(holder.plan, nullptr, values.Data(),
                                 target.declaredResult == kTypeNone ? nullptr : &result, 0);
  }
  // A built-in routine owns the values it was given, even when it failed.
  if (kind == kCallBuiltIn) HandOverArguments(arguments.Data(), n);
  if (failure) RaiseCallFailure(failure, target.procedureKind, target.name);
  WriteBackObjects(arguments.Data(), n);
  ConvertResult(&result, target.declaredResult, expected);
  if (expected != kTypeNone) *(*top)++ = result;
  return pc;
}
