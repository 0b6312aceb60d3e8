#pragma once
#include <ffi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "broker/zynforeign_direct.h"

// A count of fixed values that marks a native as not variadic.
inline constexpr uint32_t ZynNotVariadic = UINT32_MAX;

// libffi's type of a value that is not a structure, by its code word.
ffi_type* ZynFfiScalarType(uint32_t code);

// How one argument of the native's C signature is filled from its slot.
enum class ZynForeignPass : uint8_t {
  Value,         // the value the slot points at (zeros for a null slot)
  Address,       // the slot pointer itself
  Instance,      // the instance pointer that slot 0 points at
  WidenedFloat,  // the float the slot points at, as a double
  PromotedInt,   // a small integer of a variadic call, as a 32-bit int
  HiddenResult,  // the pointer to the result storage (no slot)
};

// The C signature of a native, prepared once from its executor code words
// and kept with whatever calls it (a call plan, a callback thunk): libffi's
// types of its arguments and result and one ffi_cif over them, and the
// direct call that serves in place of libffi where the signature allows.
//
// The arguments of the C signature are, in order: the instance (slot 0,
// when the call flags have ZynCallInstanceFirst), the hidden result
// pointer (when the result goes through one), then the other slots. A
// variadic native takes its values after the fixed ones with C's default
// promotions (float as double, small integers as int).
class ZynForeignSignature {
public:
  // Prepares the signature of a native that receives `count` slots by
  // their code words and answers by `returnCode` (0: nothing). A variadic
  // native has `fixedCount` fixed slots (ZynNotVariadic: not variadic).
  // A structure passed or returned by value is described by the matching
  // entry of `blockTypes` (count entries) or `resultBlockType` when given
  // (libffi fills in its size and alignment; it must outlive the
  // signature and have the code word's size), else as integers of its size
  // and alignment. None when libffi refuses the signature, and for the
  // generic dispatcher, which has none.
  static std::unique_ptr<ZynForeignSignature> Prepare(const uint32_t* codes, uint32_t count,
                                                      uint16_t callFlags, uint32_t returnCode,
                                                      uint32_t fixedCount = ZynNotVariadic,
                                                      ffi_type* const* blockTypes = nullptr,
                                                      ffi_type* resultBlockType = nullptr);

  ZynForeignSignature(const ZynForeignSignature&) = delete;
  ZynForeignSignature& operator=(const ZynForeignSignature&) = delete;

  // Calls the native at `entry` with the values the slots point at and
  // stores its result in `returnStorage` when there is one (the result's
  // own width: a pointer whole, a structure by its size). The per-call
  // native error slot is cleared before the call; its number is the
  // answer (0 when the native kept none).
  int32_t Invoke(void* entry, void* const* slots, void* returnStorage) const;

  ffi_cif* Cif() { return &cif_; }
  uint32_t SlotCount() const { return slotCount_; }
  uint32_t ArgumentCount() const { return static_cast<uint32_t>(passes_.size()); }
  ZynForeignPass Pass(uint32_t argument) const { return passes_[argument]; }
  // The slot an argument of the C signature is filled from (the hidden
  // result pointer has none).
  uint32_t SlotOf(uint32_t argument) const { return slotOf_[argument]; }
  // The index of the hidden result pointer among the arguments, or -1.
  int32_t HiddenResultIndex() const { return hiddenIndex_; }
  uint32_t ReturnCode() const { return returnCode_; }
  uint32_t SlotCode(uint32_t slot) const { return codes_[slot]; }
  // The bytes the native's result takes (0 with a hidden pointer or none).
  size_t ResultSize() const { return cif_.rtype->size; }
  // The small integer result types that libffi passes as a whole register.
  bool ResultIsSmallInteger() const;

private:
  struct OwnedBlockType {
    ffi_type type{};
    std::vector<ffi_type*> elements;
  };

  ZynForeignSignature() = default;
  ffi_type* TypeOf(uint32_t code, ffi_type* given);
  ffi_type* BlockType(uint32_t code);
  void AddArgument(ZynForeignPass pass, uint32_t slot, ffi_type* type);
  void PlanScratch();
  void PlanDirect();

  ffi_cif cif_{};
  uint32_t slotCount_ = 0;
  uint32_t returnCode_ = 0;
  int32_t hiddenIndex_ = -1;
  std::vector<uint32_t> codes_;
  std::vector<ZynForeignPass> passes_;
  std::vector<uint32_t> slotOf_;
  std::vector<ffi_type*> types_;
  std::vector<std::unique_ptr<OwnedBlockType>> ownedTypes_;
  std::vector<ffi_type*> givenTypes_;  // checked against their code words once prepared
  std::vector<uint32_t> givenSizes_;
  // The per-call scratch: the value pointers, one 8-byte holder per
  // argument, the result area and a zero area for null slots.
  size_t holdersOffset_ = 0;
  size_t resultOffset_ = 0;
  size_t zerosOffset_ = 0;
  size_t scratchSize_ = 0;
  std::optional<ZynDirectCall> direct_;
};
