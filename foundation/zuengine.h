#pragma once
#include <cstdint>

#include "foundation/bistringcell.h"

// The seam between the foundation and the subsystems above it. The
// foundation never links against them: whatever it needs of the symbol
// tables, the compiler, the interpreter or the run-time library it calls
// through the engine-services table, which their start-up fills in. A NULL
// entry means the service is not there (no current module, no MsgBox
// routine, ...), and the caller carries on without it.

// Records of the subsystems above, opaque here.
struct BiSymbol;
struct ParseNode;
struct TokenRecord;
class ZiDecl;
class ZuRefObject;
struct ObjectRef;
struct ZbiRegistryServices;
struct RegistryBinding;

// Symbol kinds the error reporters tell apart.
inline constexpr int32_t BiSymbolKindModule = 2;
inline constexpr int32_t BiSymbolKindProcedure = 6;
inline constexpr int32_t BiSymbolKindCodeBlock = 8;

// Line, column and length of a piece of source text.
struct BiSourcePosition {
  uint16_t line;
  uint16_t column;
  uint16_t length;
};

// A MsgBox routine (built-in slot 106): shows the text under the title with
// the style, frees each text whose length word has bit 31 set and a non-zero
// length, and returns 0.
using BiMsgBoxRoutine = int32_t (*)(char* text, uint32_t textLength, int32_t style, char* title,
                                    uint32_t titleLength);

struct ZuEngineServices {
  // Engine glue: hands an error or warning to the installed error hook,
  // which takes ownership of the ZuMalloc text.
  void (*errorHook)(ZiDecl* declaration, int32_t number, char* text, uint16_t line,
                    uint16_t column, uint16_t length);

  // Symbol tables.
  BiSymbol* (*currentModule)();
  BiSymbol* (*currentScope)();
  int32_t (*symbolKind)(const BiSymbol* symbol);
  const char* (*symbolName)(const BiSymbol* symbol);
  BiSymbol* (*symbolParent)(const BiSymbol* symbol);
  ZiDecl* (*symbolDeclaration)(const BiSymbol* symbol);

  // Compiler. errorPosition fills in the position of the error node, else
  // of the error token, and answers false when neither is set.
  bool (*errorPosition)(BiSourcePosition* position);
  // The error token; when none is set, the error node is cleared and the
  // current token becomes the error token first. NULL at the end of input.
  TokenRecord* (*syntaxErrorToken)();
  // A numeric or String constant token that stands for a named constant.
  bool (*tokenIsNamedConstant)(const TokenRecord* token);
  const char* (*tokenName)(const TokenRecord* token);
  // Marks the constant folding in progress as failed.
  void (*setFoldingFailure)();

  // Interpreter: ThrowRunTimeError does not return while a run is armed
  // and returns 0 otherwise.
  int32_t (*throwRunTimeError)(int32_t number);
  // Whether the innermost call frame of the current thread state is one an
  // expression procedure borrows from its caller.
  bool (*innermostFrameBorrowed)();
  // The routine in built-in slot 106, or NULL.
  BiMsgBoxRoutine (*msgBoxRoutine)();

  // Run-time library.
  void (*freeString)(char* text, uint32_t length);
  BiString (*currencyToText)(int64_t value, int32_t radix);

  // Symbol destruction: destroys a module symbol with everything it owns,
  // after the symbol tables have unlinked it from the module list.
  void (*destroyModule)(BiSymbol* module);

  // Object broker: the class-library object that publishes a constant of
  // that name in the module's registry search list, or NULL.
  ZuRefObject* (*constantAdapter)(ZiDecl* module, const char* name);

  // Compiler, for variable declarations: compiles an initial-value
  // expression into its initializer (a kind-8 symbol the variable owns);
  // appends to the current procedure's body the allocation of a local
  // array with its declared bounds, or the assignment of a local's initial
  // value.
  BiSymbol* (*compileInitializer)(ParseNode* expression);
  void (*appendDeclaredReDim)(BiSymbol* array);
  void (*appendInitialAssignment)(BiSymbol* variable, ParseNode* value);

  // Object broker: releases one use reference of a broker object.
  void (*releaseBrokerObject)(void* object);

  // Object broker: its class registry as the symbol tables ask it
  // (symbols/biregistry.h). NULL while no broker is there; every registry
  // question then answers "not found".
  const ZbiRegistryServices* registry;

  // Interpreter, for name resolution and the object holders: the object
  // reference of a handle and class, made when there is none; the next
  // frame slot of the running thread that holds object references, with its
  // local (cursor starts NULL; NULL at the end, else a block the caller
  // frees with ZuFree when it stops early); the object whose instance
  // data holds the given one, or NULL.
  ObjectRef* (*findOrCreateObjectRef)(uintptr_t handle, BiSymbol* classDeclaration);
  void* (*nextObjectLocal)(void** cursor, BiSymbol** local);
  ObjectRef* (*findOwnerObjectRef)(ObjectRef* object);

  // Interpreter, for values and symbol teardown. releaseObjectValue drops
  // the use that an Object slot of the symbol's value holds, as the
  // context variable requires (the instance destroyed or handed back at its
  // last use; an automatic form variable's slot refilled with a fresh empty
  // form object). releaseObjectRef releases one record; releaseObjectRefs
  // every record bound to a class (a kind-3 owner), or whose class belongs
  // to a module or program. The call-plan cache of a procedure's code
  // block, the cached call bindings of a procedure or native procedure
  // (its callCache list), the debugger's breakpoints of a procedure and the
  // call broker's binding of a Declare'd routine are released by the next
  // four. allocateDeclaredArray gives a fixed-size array member of a class
  // instance its storage at the slot.
  void (*releaseObjectValue)(BiSymbol* symbol, ObjectRef** slot, BiSymbol* context);
  void (*releaseObjectRef)(ObjectRef* object);
  void (*releaseObjectRefs)(BiSymbol* owner);
  void (*releaseCallPlanCache)(BiSymbol* procedure);
  void (*releaseCallCache)(BiSymbol* symbol);
  void (*removeBreakpoints)(BiSymbol* procedure);
  void (*releaseExternalBinding)(BiSymbol* routine);
  void (*allocateDeclaredArray)(BiSymbol* member, void* slot);
  // Interpreter, for Variants: gives up the use that a Variant held; at the
  // last use the instance is destroyed. NULL: only the use count drops.
  void (*dropHeldObjectUse)(ObjectRef* object);

  // Engine glue: runs a procedure or compiled initializer to completion
  // with the argument pointers, the result going to the result place; 0
  // done, 2 no code, 3 the run failed.
  int32_t (*runProcedure)(BiSymbol* procedure, void** arguments, void* result);

  // Compiler: a new name no other symbol has, prefix and suffix around a
  // unique part; a ZuMalloc text the caller frees, NULL without memory.
  char* (*makeUniqueName)(const char* prefix, const char* suffix);
  // Compiler: frees a parse tree that outlived its compile (the base-class
  // expression a class keeps).
  void (*freeParseTree)(ParseNode* tree);

  // Object broker: drops a symbol's registry binding record; forgets a
  // type name it imported.
  void (*unbindRegistrySymbol)(BiSymbol* symbol);
  void (*forgetTypeName)(const char* name);

  // Declaration classes: the declaration object forgets its symbol.
  void (*detachDeclaration)(ZiDecl* declaration);

  // For the images. Interpreter: the address of the native run-time
  // service of that name, or NULL when there is none. Object broker: the
  // registry function of that name in the registry class (NULL: among the
  // free functions), with its implementation entry, or NULL; the name or
  // path under which the registry finds a class-library object again; the
  // flag word of a class's registry binding.
  void* (*nativeService)(const char* name);
  void* (*findRegistryFunction)(ZiDecl* module, RegistryBinding* registryClass, const char* name,
                                bool hasResult, void** entry);
  const char* (*classLibraryName)(ZuRefObject* classLibrary);
  uint32_t* (*registryBindingFlags)(RegistryBinding* binding);

  // Embedded SQL, served by the procedure adapter's precompile driver; NULL
  // without one, and the compiler then refuses EXEC SQL. captureExecSql
  // reads the statement after EXEC SQL from the scanner's input into the
  // current token and returns its code (409); compileExecSql turns that
  // token into statements of the procedure being compiled (the position is
  // the end of the statement's line); finishPrecompile ends the package
  // that a compile opened, kept when the compile succeeded, and does nothing
  // when none is open.
  int32_t (*captureExecSql)();
  void (*compileExecSql)(TokenRecord* token, const BiSourcePosition* position);
  void (*finishPrecompile)(bool keep);
};

const ZuEngineServices& ZuGetEngineServices();
// Installs a table; returns the one it replaces.
ZuEngineServices ZuSetEngineServices(const ZuEngineServices& services);

// The process-wide engine mode.
inline constexpr int32_t EngineModeIdle = 1;     // at load and outside runs and compiles
inline constexpr int32_t EngineModeRun = 2;      // while p-code runs
inline constexpr int32_t EngineModeCompile = 4;  // while a compile entry runs

int32_t GetEngineMode();
// Stores the mode; returns the previous one.
int32_t SetEngineMode(int32_t mode);

// Holds an engine mode for the length of a scope and puts the previous one
// back, however the scope is left.
class ZuEngineModeGuard {
public:
  explicit ZuEngineModeGuard(int32_t mode) : previous_(SetEngineMode(mode)) {}
  ~ZuEngineModeGuard() { SetEngineMode(previous_); }
  ZuEngineModeGuard(const ZuEngineModeGuard&) = delete;
  ZuEngineModeGuard& operator=(const ZuEngineModeGuard&) = delete;

private:
  int32_t previous_;
};

// Whether an image is being read; a fatal error then fails the read.
bool ZuImageReadActive();

// Marks an image read for the length of a scope.
class ZuImageReadGuard {
public:
  ZuImageReadGuard();
  ~ZuImageReadGuard();
  ZuImageReadGuard(const ZuImageReadGuard&) = delete;
  ZuImageReadGuard& operator=(const ZuImageReadGuard&) = delete;

private:
  bool previous_;
};
