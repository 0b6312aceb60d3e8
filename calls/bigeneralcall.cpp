#include "calls/bigeneralcall.h"

#include <cstring>

#include "broker/zynargument.h"
#include "broker/zyncallplan.h"
#include "broker/zyncodedfunction.h"
#include "broker/zynexception.h"
#include "broker/zynexecuteplan.h"
#include "broker/zynfunction.h"
#include "broker/zyntype.h"
#include "calls/bibasepart.h"
#include "calls/bicallbinding.h"
#include "calls/bicallbindings.h"
#include "calls/bicallfailure.h"
#include "calls/bicallplancache.h"
#include "calls/bimembercall.h"
#include "calls/bigeneralcall_internal.h"
#include "calls/binativeroutine.h"
#include "calls/zbiinterptypes.h"
#include "calls/zbimember.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zualloc.h"
#include "foundation/zuatom.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bicallcontext.h"
#include "interpreter/bievobject.h"
#include "interpreter/bievsupport.h"
#include "interpreter/bithread.h"
#include "symbols/bisym_objects.h"
#include "symbols/callkinds.h"
#include "symbols/bisym_scope.h"
#include "symbols/builtin_slots.h"
#include "symbols/opcodes.h"

// The general call: the target is found by its kind, described to the
// object broker as a call descriptor, and called through a call plan that
// the instruction keeps when it lies in a BASIC procedure.

namespace {

constexpr int32_t kStateBuiltIn = 1;
constexpr int32_t kStateForeign = 6;
// Descriptor flags of a built-in routine: every value is an extra one of
// a variadic function, and nothing runs after the call.
constexpr uint32_t kBuiltInDescriptorFlags = 288;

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

// The binding of a class's constructor, made for one call and given back
// after it.
struct ConstructorBinding {
  CallCacheEntry record{};
  bool bound = false;
  ConstructorBinding() = default;
  ConstructorBinding(const ConstructorBinding&) = delete;
  ConstructorBinding& operator=(const ConstructorBinding&) = delete;
  ~ConstructorBinding() {
    if (bound) ZbiUnbindMemberCall(&record);
  }
};

// A class named as a procedure (kind 4): its constructor, bound through
// the registry in the calling module; the new instance is an object of
// the class.
void ResolveClassConstructor(CallTarget& target, int32_t** pc, ConstructorBinding& constructor) {
  BiSymbol* classSymbol = ObjectSymbol(*(*pc)++);
  if (!classSymbol || classSymbol->kind != kSymbolType) InternalError(-1, __LINE__, "bievcall");
  BiSymbol* boundClass = classSymbol;
  if (ZbiBindMemberCall(nullptr, CurrentModule(), kTypeObject, nullptr, &boundClass,
                        &constructor.record) != 0) {
    RaiseError(kNoEntryPoint);
    InternalError(-1, __LINE__, "bievcall");
  }
  constructor.bound = true;
  const CallCacheEntry& record = constructor.record;
  if (record.callingState == kCallingDataMember || record.callingState == kCallingBasic)
    RaiseBasicMemberNotCallable(classSymbol);
  target.symbol = classSymbol;
  target.name = classSymbol->name;
  target.entry = record.entry;
  target.convention = record.callingState;
  target.declaredResult = record.resultType;
  target.binding = &constructor.record;
  target.procedureKind = kFailureInConstructor;
  target.resultClass = classSymbol;
}

// Reads the target operands of the kind (pc after the kind word).
CallTarget ResolveTarget(int32_t kind, int32_t** pc, ConstructorBinding& constructor) {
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
    case kCallClass:
      ResolveClassConstructor(target, pc, constructor);
      return target;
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

// The user Type a target's result is a value of, or none.
BiSymbol* ResultTypeSymbol(const CallTarget& target) {
  BiSymbol* type = target.symbol ? target.symbol->typeSymbol : nullptr;
  return type && type->kind == kSymbolType && type->typeCode == kTypeUserType ? type : nullptr;
}

// Results the call leaves in the cell itself.
bool IsCellResult(int32_t expected) {
  switch (expected) {
    case kTypeNone:
    case kTypeVariant:
    case kTypeInteger:
    case kTypeInt32:
    case kTypeLong:
    case kTypeSingle:
    case kTypeDouble:
    case kTypeCurrency:
    case kTypeString:
    case kTypeCString:
    case kTypeObject: return true;
    default: return false;
  }
}

// A user Type or _Address result: the callee writes it into a block of
// the result's size that the frame's temporaries own; the cell names the
// block and its Type.
ValueCell ResultBlock(const CallTarget& target, int32_t size) {
  BiSymbol* type = ResultTypeSymbol(target);
  void* block = ZuCalloc(1, size > 0 ? static_cast<size_t>(size) : 1);
  if (!block) RaiseError(kInsufficientMemory);
  CallFrame* frame = CurrentFrame();
  if (!frame) InternalError(-1, __LINE__, "bievcall");
  TemporaryRecord* record = AddTemporary(&frame->temporaries, kTypeUserType);
  UserTypeCell cell{block, type};
  std::memcpy(&record->value, &cell, sizeof cell);
  if (!type) cell.type = target.symbol ? target.symbol->typeSymbol : nullptr;
  ValueCell result{};
  std::memcpy(&result, &cell, sizeof cell);
  return result;
}

// The descriptor of the target: its arguments as the plan's sources are.
ZynFunction* MakeDescriptor(const CallTarget& target, const CallArgument* arguments, int32_t n) {
  // A registry target's own function matches the arguments.
  if (target.binding && target.binding->function) {
    target.binding->function->AddRef();
    return target.binding->function;
  }
  // A user Type comes back by value, laid out as the Type is.
  BiSymbol* structure = target.declaredResult == kTypeUserType ? ResultTypeSymbol(target) : nullptr;
  ZynType* made = structure ? ZbiMakeStructForRecord(structure) : nullptr;
  ZynType* result = made                                  ? made
                    : target.declaredResult == kTypeNone ? nullptr
                                                         : ZbiCvtFromInterpType(target.declaredResult);
  const bool builtIn = target.kind == kCallBuiltIn;
  auto* descriptor = new ZynCodedFunction(ZuIntern(target.name), result, false, false,
                                          builtIn ? kBuiltInDescriptorFlags : 0, target.entry,
                                          ZbiCvtFromInterpCallConv(target.convention));
  // The descriptor holds the structure it adopted.
  ZynRelease(made);
  if (!descriptor) RaiseError(kInsufficientMemory);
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

// The plan kept for the instruction, if any; one made for an object of
// another class is dropped, to be made again.
CallPlanEntry* KeptPlan(CallPlanCache* cache, int32_t codeIndex, const CallTarget& target) {
  CallPlanEntry* entry = cache ? cache->Find(codeIndex) : nullptr;
  if (entry && entry->objectClass != target.objectClass) {
    cache->Drop(codeIndex);
    return nullptr;
  }
  return entry;
}

void BuildPlan(const CallTarget& target, CallArgument* arguments, int32_t n, PlanHolder& holder) {
  holder.descriptor = MakeDescriptor(target, arguments, n);
  ZynVector sources(false);
  CallArray<uint32_t> flags(static_cast<size_t>(n) + 1);
  for (int32_t p = 0; p < n; ++p) {
    sources.Append(arguments[p].type);
    flags[p] = arguments[p].flags;
  }
  // The result as the caller takes it: a registry function's converted to
  // the interpreter's type, anyone else's as the descriptor gives it.
  ZynType* result = !target.binding                    ? holder.descriptor->Type()
                    : target.declaredResult == kTypeNone ? nullptr
                                                         : ZbiCvtFromInterpType(target.declaredResult);
  ZynException* failure = ZynBuildCallPlan(&holder.plan, holder.descriptor, target.connection, &sources,
                                           result, flags.Data(), 0, nullptr, 0);
  if (failure) {
    holder.plan = nullptr;
    RaiseCallFailure(failure, target.procedureKind, target.name);
  }
}

}  // namespace

void ReleaseUntakenArguments(ValueCell* cells, int32_t n, const int32_t* typeWords) {
  CallArray<CallArgument> arguments(static_cast<size_t>(n));
  TakeArguments(arguments.Data(), n, cells, typeWords);
  ReleaseArguments(arguments.Data(), n);
  for (int32_t i = 0; i < n; ++i) {
    // An Object value holds a use of its own: it goes when the statement
    // does, as a call that took it would have let it go.
    if (typeWords[i] == kTypeObject && cells[i].object) DropUseAtStatementEnd(cells[i].object);
    cells[i] = {};
  }
}

int32_t* GeneralCall(ThreadState* state, int32_t* pc, ValueCell** top, GeneralCallEntry* entry) {
  const int32_t* instruction = pc - 1;
  const int32_t n = *pc++;
  const int32_t kind = *pc++;
  if (kind == kCallMember || kind == kCallDefaultAssignment)
    return CallObjectMember(state, instruction, pc, top, n, kind, entry);
  const int32_t* typeWords = pc - 1 + CallTargetWordCount(kind, *pc);
  ConstructorBinding constructor;
  CallTarget target{};
  try {
    target = ResolveTarget(kind, &pc, constructor);
  } catch (...) {
    ReleaseUntakenArguments(*top - n, n, typeWords);
    throw;
  }
  target.nativeStackShort = entry->nativeStackShort;
  pc += n;
  const int32_t expected = *pc++ & ~kTypeByRefTemp;
  const int32_t resultSize = *pc++;
  // A BASIC object handed to a registry procedure as its first argument
  // is its part of its registry base class. The first argument lies on
  // top, its type word last.
  if (kind == kCallProcedure && n > 0 && typeWords[n - 1] == kTypeObject)
    ReplaceByRegistryBasePart(*top - 1);
  const bool runtimeService = target.binding && !target.binding->function;
  if (kind == kCallDeclared || runtimeService) MarkTextWriteBacks(pc);
  CallThroughPlan(state, instruction, target, n, typeWords, expected, resultSize, top);
  return pc;
}

void CallThroughPlan(ThreadState* state, const int32_t* instruction, const CallTarget& target,
                     int32_t n, const int32_t* typeWords, int32_t expected, int32_t resultSize,
                     ValueCell** top) {
  // The cell of the result: the deepest argument's, or the top.
  ValueCell* cells = *top - n;
  CallArray<CallArgument> arguments(static_cast<size_t>(n));
  TakeArguments(arguments.Data(), n, cells, typeWords);
  ArgumentRelease release{arguments.Data(), n};
  CheckResultTypes(target.declaredResult, expected);
  const bool blockResult = expected == kTypeUserType || expected == kTypeAddress;
  if (!blockResult && !IsCellResult(expected)) RaiseError(kInternalError);
  if (target.nativeStackShort) RaiseError(kStackSpace);
  int32_t codeIndex = 0;
  CallPlanCache* cache = CacheOfFrame(instruction, &codeIndex);
  // A member call's arguments may run BASIC code (a default property) that
  // makes the instruction's plan again for an object of another class: its
  // plan is looked for once they are prepared. A kept plan has the types
  // of the arguments: they are described only for a plan to be made.
  const bool member = target.kind == kCallMember;
  CallPlanEntry* entry = member ? nullptr : KeptPlan(cache, codeIndex, target);
  PrepareArguments(target, arguments.Data(), n, typeWords, member || !entry);
  if (member) entry = KeptPlan(cache, codeIndex, target);

  PlanHolder holder;
  if (entry) {
    holder.plan = entry->plan;
    holder.descriptor = entry->descriptor;
    holder.cached = true;
  } else {
    BuildPlan(target, arguments.Data(), n, holder);
    if (cache)
      holder.cached = cache->Store(codeIndex, {holder.plan, holder.descriptor, target.objectClass});
  }

  CallArray<void*> values(static_cast<size_t>(n));
  for (int32_t p = 0; p < n; ++p) values[p] = arguments[p].value;
  ValueCell result{};
  void* resultAddress = target.declaredResult == kTypeNone ? nullptr : &result;
  if (blockResult) {
    result = ResultBlock(target, resultSize);
    resultAddress = result.address;
  }
  *top = cells;
  ZynException* failure = nullptr;
  {
    CallContext context(state);
    failure = ZynExecuteCallPlan(holder.plan, target.connection, values.Data(), resultAddress, 0);
  }
  // A built-in routine owns the values it was given, even when it failed.
  if (target.kind == kCallBuiltIn) HandOverArguments(arguments.Data(), n);
  if (failure) RaiseCallFailure(failure, target.procedureKind, target.name);
  WriteBackObjects(arguments.Data(), n);
  if (!blockResult) ConvertResult(&result, target, expected);
  if (expected != kTypeNone) *(*top)++ = result;
}
