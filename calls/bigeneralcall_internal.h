#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "values/bivaluecell.h"

struct BiSymbol;
struct CallCacheEntry;
struct NativeParameter;
struct ObjectRef;
class ZynObjectBinding;
class ZynType;
struct ThreadState;

// What one general call works on, shared by its steps.

// An array of the call's size, value-initialised, kept inside the call for
// up to ten entries (only the call's own are initialised).
template <typename T, size_t Inline = 10>
class CallArray {
  static_assert(std::is_trivially_destructible_v<T>);

public:
  explicit CallArray(size_t size)
      : size_(size), heap_(size > Inline ? new T[size]() : nullptr),
        data_(heap_ ? heap_ : reinterpret_cast<T*>(inline_)) {
    if (!heap_) std::uninitialized_value_construct_n(data_, size);
  }
  ~CallArray() { delete[] heap_; }
  CallArray(const CallArray&) = delete;
  CallArray& operator=(const CallArray&) = delete;
  T* Data() { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  size_t Size() const { return size_; }

private:
  size_t size_;
  alignas(T) unsigned char inline_[Inline * sizeof(T)];
  T* heap_;
  T* data_;
};

// The target of the call as its kind names it.
struct CallTarget {
  int32_t kind;            // the call kind, 0..5
  BiSymbol* symbol;        // the Declare'd routine; none for a built-in
  const char* name;        // of the call descriptor
  void* entry;             // the native entry
  int32_t convention;      // the calling state: 1 a built-in, 6 a foreign routine
  int32_t declaredResult;  // the TypeCode the target produces
  const NativeParameter* parameters;  // a foreign routine's; none for a built-in
  int32_t parameterCount;
  CallCacheEntry* binding;  // a registry target's bound call (a run-time service's has no
                            // function), else none
  int32_t procedureKind;    // what a failure names: 1 a constructor, 4 a registry procedure,
                            // 5 an accessor
  BiSymbol* resultClass;    // the class of an Object result, or none
  // A method called on an object: the object's connection to the broker
  // and its class (a cached plan serves objects of that class only).
  const ZynObjectBinding* connection;
  BiSymbol* objectClass;
  // The native stack is short: the call raises 28 once it owns its
  // arguments, before it goes out.
  bool nativeStackShort;
};

// What a broker failure names the target as.
inline constexpr int32_t kFailureInConstructor = 1;
inline constexpr int32_t kFailureInProcedure = 4;
inline constexpr int32_t kFailureInAccessor = 5;

// One argument: the cell the caller pushed (whose value the call owns until
// it hands it on), and what the plan reads.
struct CallArgument {
  ValueCell cell;
  int32_t cellType = 0;   // what the cell still owns: String, Variant or 0
  ValueCell slot;         // a converted value
  int32_t slotType = 0;   // what the slot owns: String, Variant or 0
  void* value = nullptr;  // what the plan reads: the cell, the slot, a variable, or none
  ZynType* type = nullptr;
  uint32_t flags = 0;
  ObjectRef** objectVariable = nullptr;  // a by-reference Object, written back after the call
};

// Passing flags of the call's sources and the descriptor's arguments.
inline constexpr uint32_t kPassByAddress = 0x2000040;  // the variable's address itself
inline constexpr uint32_t kPassPointer = 0x40;          // a pointer value

// Calls the target through the instruction's plan (built and, inside a
// BASIC procedure, kept for the instruction): the n argument cells below
// *top (typeWords[i] describing cells[i], the first argument on top) are
// replaced by the result cell of the expected TypeCode (a user Type or an
// address result goes into a block of resultSize bytes).
void CallThroughPlan(ThreadState* state, const int32_t* instruction, const CallTarget& target,
                     int32_t n, const int32_t* typeWords, int32_t expected, int32_t resultSize,
                     ValueCell** top);

// Takes the n cells below the top into the arguments, first argument first,
// each with its type word (the word of cell i from the bottom is typeWords[i]).
void TakeArguments(CallArgument* arguments, int32_t n, ValueCell* cells, const int32_t* typeWords);
// Converts each argument to what the target takes and sets what the plan
// reads; with describe (a plan is to be made for the call) also the
// registry type the plan takes it as. Raises 13 for an argument that does
// not convert.
void PrepareArguments(const CallTarget& target, CallArgument* arguments, int32_t n,
                      const int32_t* typeWords, bool describe);
// After the call: by-reference Objects whose native handle the callee
// replaced get the reference of the new handle.
void WriteBackObjects(CallArgument* arguments, int32_t n);
// Releases what the arguments still own.
void ReleaseArguments(CallArgument* arguments, int32_t n);
// Lets go of the n argument cells of a call that failed before it took
// them, and empties them: nobody else frees them (an error's clean-up
// leaves a failing instruction's operands to the instruction).
void ReleaseUntakenArguments(ValueCell* cells, int32_t n, const int32_t* typeWords);
// The callee took over what the arguments held (a built-in routine owns
// its String and Variant values).
void HandOverArguments(CallArgument* arguments, int32_t n);

// Raises 13 unless the target's result can be converted to the one the
// call expects.
void CheckResultTypes(int32_t declared, int32_t expected);
// The result cell of the target's declared TypeCode made the expected
// one; an Object result becomes a reference of the target's result class,
// or of the class a registry function's return type names.
void ConvertResult(ValueCell* cell, const CallTarget& target, int32_t expected);
