#pragma once
#include <ffi.h>

#include <cstddef>
#include <memory>
#include <vector>

class ZynType;

// libffi's descriptions of structures passed or returned by value, built
// from the members of their broker types, so that the C ABI places each
// member (a double in a floating-point register, say) as the native
// expects; an array member counts as its elements, each placed by its own
// type. The descriptions live as long as the holder.
class ZynForeignBlockTypes {
public:
  // The description of a structure type, or none when the type is not a
  // structure or its layout is not the one C gives its members (explicit
  // offsets, packing, a member that is not a plain value): the executor
  // then passes it as integer words of its size.
  ffi_type* Describe(ZynType* type);

private:
  // Appends the libffi elements of one member (an array's element once per
  // element); its size and alignment as C lays it out go to the outs.
  // False when the member has no description.
  bool AppendMember(ZynType* type, std::vector<ffi_type*>& elements, size_t* size,
                    size_t* alignment);

  struct Block {
    ffi_type type{};
    std::vector<ffi_type*> elements;
  };
  std::vector<std::unique_ptr<Block>> blocks_;
};
