#pragma once
#include <cstdint>
#include <initializer_list>

#include "broker/zyntype.h"
#include "foundation/zuptrarray.h"

// One member of a structure; several structures may list the same record.
struct ZynStructMember {
  ZuAtom* name;
  ZynType* type;
  int32_t offset;
  int32_t shares;

  // A new record that no structure lists yet.
  static ZynStructMember* Create(const char* name, ZynType* type, int32_t offset = 0);
};

// A structure: named members at byte offsets. Its size, alignment, flags
// and code word are set by Layout.
class ZynStruct : public ZynType {
public:
  ZynStruct(ZuAtom* name, std::initializer_list<ZynStructMember*> members = {});
  // Gives back its share of each member record.
  ~ZynStruct() override;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  int32_t HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) override;
  // Also each member's name, offset and type.
  int32_t Equals(ZynType* other) override;
  int32_t CanConvertFrom(ZynType* source, uint32_t flags) override;
  // Member by member, by position (and with the by-name flags, by name).
  int32_t ConvertFrom(ZynType* source, void* value, void* target, int32_t assign, uint32_t flags,
                      intptr_t extra) override;
  void FreeValue(void* value, intptr_t extra) override;
  void InitValue(void* value) override;

  // Appends a member record, sharing it.
  void AddMember(ZynStructMember* member);
  // Lays the members out from the start offset: with computeOffsets each
  // member at the next multiple of min(its alignment, pack) (pack 0: the
  // largest member alignment), else at the offset it has; with padSize the
  // size is rounded up to the alignment. Answers the code word.
  uint32_t Layout(bool computeOffsets, int32_t pack, int32_t start, bool padSize);

  int32_t MemberCount() const { return members_.Count(); }
  ZynStructMember* Member(int32_t i) const {
    return static_cast<ZynStructMember*>(members_.GetAt(i));
  }

private:
  ZuPtrArray members_;
};
