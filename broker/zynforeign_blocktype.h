#pragma once
#include <ffi.h>

#include <memory>
#include <vector>

class ZynType;

// libffi's descriptions of structures passed or returned by value, built
// from the members of their broker types, so that the C ABI places each
// member (a double in a floating-point register, say) as the native
// expects. The descriptions live as long as the holder.
class ZynForeignBlockTypes {
public:
  // The description of a structure type, or none when the type is not a
  // structure or its layout is not the one C gives its members (explicit
  // offsets, packing, a member that is not a plain value): the executor
  // then passes it as integer words of its size.
  ffi_type* Describe(ZynType* type);

private:
  struct Block {
    ffi_type type{};
    std::vector<ffi_type*> elements;
  };
  std::vector<std::unique_ptr<Block>> blocks_;
};
