#pragma once
#include <cstdint>

#include "foundation/zuengine.h"
#include "symbols/codeblock.h"
#include "values/typecodes.h"

// The symbol record of every named thing of a BASIC program, and the
// numbers that classify it. Symbols live in process memory only: images
// write their fields one by one, so pointers here are 8 bytes wide.

struct BiSymbol;
struct ParseNode;
struct BaseClassEntry;
struct RegistryBinding;
struct CallCacheEntry;
struct ReservedName;
class ZuRefObject;
class ZynType;

enum SymbolKind : int32_t {
  kSymbolNone = 0,
  kSymbolProgram = 1,
  kSymbolModule = 2,
  kSymbolType = 3,        // built-in type, user Type, fixed-length string type, class
  kSymbolConstant = 4,
  kSymbolVariable = 5,    // also parameters, locals, class member variables, "Me"
  kSymbolProcedure = 6,   // BASIC procedure with p-code
  kSymbolRoutine = 7,     // Declare'd routine or built-in function
  kSymbolCodeBlock = 8,   // compiled initializer, debugger statement, directive record
  kSymbolTypeMember = 9,  // member of a user Type
  kSymbolNative = 10,     // bound to a run-time service or a registry function
  kSymbolProperty = 11,
  kSymbolKeyword = 12,
  kSymbolNamespace = 13,  // namespace name of the class registry
};
static_assert(kSymbolModule == BiSymbolKindModule && kSymbolProcedure == BiSymbolKindProcedure &&
              kSymbolCodeBlock == BiSymbolKindCodeBlock);

// The level at which a name was declared; chains of the table of other
// names are sorted by it, deepest first.
enum ScopeLevel : int32_t {
  kScopePredefined = 0,
  kScopeProgram = 1,  // public names, Declare'd routines, names hoisted at procedure end
  kScopeModule = 2,
  kScopeProcedure = 4,  // parameters and locals
};

// Classes 0 and 1 are visible from every module of the program, the others
// only inside their module.
enum StorageClass : int32_t {
  kStorageNone = 0,
  kStoragePublic = 1,
  kStorageModule = 2,  // private module variables and statics
  kStorageMember = 3,  // instance variable of a class
  kStorageFrame = 4,   // parameters and locals
};

// SymbolFlags: the bits of BiSymbol::flags. Images store them as they are.
inline constexpr uint32_t kFlagDynamicArray = 1u << 0;   // clearing the value frees the array data
inline constexpr uint32_t kFlagLocal = 1u << 1;          // on a local list, bound as a local
inline constexpr uint32_t kFlagByRef = 1u << 2;
inline constexpr uint32_t kFlagRegistryProperty = 1u << 3;  // also used by the built-in binder
inline constexpr uint32_t kFlagOptional = 1u << 4;
inline constexpr uint32_t kFlagHidden = 1u << 5;  // implicit "Me" parameter; DeclareParameter's flag5
inline constexpr uint32_t kFlagStoredValue = 1u << 6;  // default of an optional parameter, constant-like value
inline constexpr uint32_t kFlagFixedString = 1u << 7;  // on the variable and on its type symbol
inline constexpr uint32_t kFlagOriginMask = 3u << 8;   // see SymbolOrigin
inline constexpr int kFlagOriginShift = 8;
inline constexpr uint32_t kFlagTypeNeedsClearing = 1u << 10;  // user Type with a Variant or dynamic String member
// Property with its own parameter list; an event on a class's event list; a
// procedure bound as an event handler.
inline constexpr uint32_t kFlagEventOrParameterList = 1u << 11;
inline constexpr uint32_t kFlagDefaultMember = 1u << 12;
inline constexpr uint32_t kFlagReadOnly = 1u << 13;
inline constexpr uint32_t kFlagWriteOnly = 1u << 14;
inline constexpr uint32_t kFlagExpressionTest = 1u << 15;  // tested by the expression actions, never set
inline constexpr uint32_t kFlagDefined = 1u << 16;         // storage assigned
inline constexpr uint32_t kFlagInitializerPending = 1u << 17;  // variable words hold the expression
// A variable whose object slot is refilled with a fresh form object when
// its object is released; its objects count as event sources.
inline constexpr uint32_t kFlagAutoFormVariable = 1u << 18;
inline constexpr uint32_t kFlagDeclaredOnly = 1u << 19;  // class or method known by name only
// From DeclareProcedure's flag argument, and on the Print method; tested by
// the call builder.
inline constexpr uint32_t kFlagVariadic = 1u << 20;
inline constexpr uint32_t kFlagAliasType = 1u << 21;  // generated alias type
inline constexpr uint32_t kFlagRegistryObjectConstant = 1u << 22;
inline constexpr uint32_t kFlagArrayInPlace = 1u << 23;  // fixed bounds, no ArrayDescriptor
// A drawing or printing method compiled as its statement, with the
// keyword's token number in `value`. DeclareProcedure sets it, with that
// value, on "Print" (352, together with kFlagVariadic), "Circle" (354),
// "PSet" (355), "Scale" (356) and "Line" (344) when the method's parent is
// "Form", "FormBase", "PictureBox", "Printer", "Drawable" or "Debug"; the
// scanner and the call builder rely on it, or Print never compiles as a
// statement.
inline constexpr uint32_t kFlagStatementMethod = 1u << 24;
inline constexpr uint32_t kFlagExternal = 1u << 25;  // from the class registry or bound to a native entry
inline constexpr uint32_t kFlagMe = 1u << 26;        // the implicit "Me"
inline constexpr uint32_t kFlagPublicDeclared = 1u << 27;  // Public, Global or Declare statement
// Tested by the engine glue, the event glue and the registry interface.
inline constexpr uint32_t kFlagGlue28 = 1u << 28;
inline constexpr uint32_t kFlagGlue29 = 1u << 29;
inline constexpr uint32_t kFlagDeclaredToHost = 1u << 30;  // already handed to the declaration hook
inline constexpr uint32_t kFlagStaticProcedure = 1u << 31;

// The origin field (flag bits 8 and 9).
enum SymbolOrigin : uint32_t {
  kOriginOwn = 0,
  kOriginPredefined = 1,
  kOriginExtension = 2,
};

inline SymbolOrigin GetSymbolOrigin(uint32_t flags) {
  return static_cast<SymbolOrigin>((flags & kFlagOriginMask) >> kFlagOriginShift);
}
inline uint32_t WithSymbolOrigin(uint32_t flags, SymbolOrigin origin) {
  return (flags & ~kFlagOriginMask) | (static_cast<uint32_t>(origin) << kFlagOriginShift);
}

// ClassFlags: the bits of BiSymbol::classFlags.
inline constexpr uint32_t kClassStepBreaks = 1u << 0;  // set while step breakpoints are planted
inline constexpr uint32_t kClassForm = 1u << 1;
inline constexpr uint32_t kClassMdiForm = 1u << 2;
inline constexpr uint32_t kClassComponent = 1u << 3;
inline constexpr uint32_t kClassSqlGenerated = 1u << 4;  // on procedures the embedded-SQL translation makes
// Set while loaded on a class that another class names as its base, so its
// objects may be base parts; never stored in images.
inline constexpr uint32_t kClassIsBase = 1u << 5;

// Bits of BiSymbol::marks.
inline constexpr uint32_t kMarkVisiting = 1u << 3;  // a graph walk is visiting the symbol
inline constexpr uint32_t kAccessPrivate = 2;       // the whole word, on a Private class member

// One dimension of a declared array, in declaration order. Images store the
// first three words.
struct DimensionNode {
  int32_t lowerBound;
  int32_t elementCount;  // upper bound - lower bound + 1
  int32_t stride;        // filled by ArrayByteSize
  ParseNode* lowerExpression;  // kept by a ReDim statement while it is parsed
  ParseNode* upperExpression;
  DimensionNode* next;
  DimensionNode* last;  // kept in the first node
};

// A dependency link of the `uses` and `usedBy` lists.
struct SymbolLink {
  BiSymbol* symbol;
  SymbolLink* last;  // kept in the first record
  SymbolLink* next;
};

// One label of a module's label table.
struct LabelRecord {
  char* name;  // owned by the record
  int32_t codePosition;
  BiSymbol* scope;
  uint8_t savedByte;
  uint8_t removed;
};

// The eight kind words, one struct per kind. Each word is pointer-wide, so
// the word numbers of one kind line up with those of another: word 1 is
// the parameter list of kinds 6, 7, 10 and 11, word 3 the CodeBlock of
// kinds 6 and 8.
struct ModuleWords {
  LabelRecord** labels;
  intptr_t labelsInUse;
  intptr_t labelCapacity;  // grows by 16
  BiSymbol* formVariable;  // the module variable that holds the module's form object
  int32_t* defTypes;       // 26 type codes, A to Z; 0 for none
  uint32_t optionFlags;    // see zwbi_options.h
  uint8_t savedByte;       // saved with the module
  ReservedName* reservedNames;
};

struct TypeWords {
  intptr_t alignment;
  union {
    BiSymbol* typeMembers;  // user Type: member list
    intptr_t instanceSize;  // class: instance data size
  };
  BiSymbol* memberVariables;  // class member lists, chained through `sibling`
  BiSymbol* properties;
  BiSymbol* methods;
  BiSymbol* events;
  BiSymbol* constructor;
  BiSymbol* destructor;
};

// A constant's value: one 16-byte value cell (a VARIANT-sized value whose
// first 16 bits carry an Integer or a variant type).
struct ConstantWords {
  alignas(8) unsigned char value[16];
};

struct VariableWords {
  intptr_t offset;  // frame offset (parameters, locals) or member offset
  union {
    ParseNode* initialExpression;  // while kFlagInitializerPending is set
    BiSymbol* initializer;         // then the compiled initializer (kind 8, owned)
  };
  union {
    alignas(8) unsigned char storedValue[16];  // with kFlagStoredValue, as a constant's value
    char* declaredName;  // a Static local renamed at module level keeps its own name here
  };
  void* storage;  // module variable storage block (an ArrayDescriptor for arrays)
  intptr_t storageNumber;  // object number of that block
  intptr_t secondOffset;
};

struct ProcedureWords {
  BiSymbol* parameters;
  intptr_t parameterCount;
  CodeBlock* code;
  BiSymbol* locals;  // newest first
  intptr_t frameSize;
  intptr_t resultOffset;  // frame offset of the function result
  char* handlerObjectName;  // of an event handler
  char* handlerEventName;
};

struct RoutineWords {
  BiSymbol* parameters;
  intptr_t parameterCount;  // -1: not counted
  char* libraryName;
  char* aliasName;
  void* resolvedEntry;  // filled by the interpreter, cleared on reset
  intptr_t builtInNumber;
  void* externalBinding;
};

struct CodeBlockWords {
  intptr_t unused1;
  intptr_t unused2;
  CodeBlock* code;
  uint32_t letterMask;    // of a Def-type directive
  int32_t directiveKind;  // see DirectiveKind
};

enum DirectiveKind : int32_t {
  kDirectiveCode = 0,
  kDirectiveDefType = 1,
  kDirectiveOptionCompare = 2,
  kDirectiveOptionBase = 3,
  kDirectiveOptionExplicit = 4,
};

struct TypeMemberWords {
  intptr_t offset;  // in the record
};

struct NativeWords {
  BiSymbol* parameters;
  intptr_t parameterCount;
  void* entry;  // the native entry
  intptr_t entryNumber;  // object number of the entry
  intptr_t callingValue;
  void* registryFunction;  // or NULL
};

struct PropertyWords {
  BiSymbol* parameters;  // with kFlagEventOrParameterList
  intptr_t parameterCount;
  BiSymbol* letAccessor;
  BiSymbol* setAccessor;
  BiSymbol* getAccessor;
  intptr_t requiredCount;
};

struct KeywordWords {
  intptr_t tokenNumber;
};

struct NamespaceWords {
  ZuRefObject* classLibrary;
  intptr_t classObjectNumber;
};

union KindWords {
  ModuleWords module;
  TypeWords type;
  ConstantWords constant;
  VariableWords variable;
  ProcedureWords procedure;
  RoutineWords routine;
  CodeBlockWords codeBlock;
  TypeMemberWords typeMember;
  NativeWords native;
  PropertyWords property;
  KeywordWords keyword;
  NamespaceWords namespaceName;
};
static_assert(sizeof(KindWords) == 8 * sizeof(void*), "eight pointer-wide kind words");

// Zero-filled from ZuCalloc one at a time; the predefined symbols share one
// block. A symbol owns its name (predefined ones point at constant text),
// storage, code block, member, parameter and local lists and links.
struct BiSymbol {
  BiSymbol* next;     // hash chain of a name table
  char* name;
  BiSymbol* program;  // NULL for predefined and program symbols
  BiSymbol* module;   // the declaring module; NULL for predefined, programs, modules
  BiSymbol* parent;   // enclosing scope (a class member's parent is the class type)
  BiSymbol* sibling;  // link of the single list that owns the symbol
  int32_t typeCode;   // for a module, kTypeObject marks a class module
  int32_t kind;       // SymbolKind
  int32_t scopeLevel;    // ScopeLevel
  int32_t storageClass;  // StorageClass
  uint32_t marks;        // walk marks; a class member's access word
  int32_t suffixType;    // TypeCode of the name's suffix character, 0 for none
  int32_t objectNumber;  // 0 until first requested
  int32_t size;          // bytes of one value
  uint16_t line;
  uint16_t column;
  BiSymbol* typeSymbol;  // declared type; class module: its class; class: its base
  ZiDecl* decl;
  KindWords kindWords;
  BaseClassEntry* bases;
  RegistryBinding* registryBinding;
  DimensionNode* dimensions;
  ZynType* registryClass;  // counted reference
  CallCacheEntry* callCache;
  SymbolLink* uses;
  SymbolLink* usedBy;
  // Module count of a program; allowed-scope mask of a keyword; token
  // number of a statement method.
  int32_t value;
  uint32_t flags;       // SymbolFlags
  uint32_t classFlags;  // ClassFlags
  ZuRefObject* registryOwner;  // class-library object a name was imported from
  int32_t savePass;  // the image save that last wrote the symbol
};

// A zero-filled symbol of that kind that owns a copy of the name. Raises
// error 7 and gives NULL when memory runs out.
BiSymbol* NewSymbol(const char* name, int32_t kind);
