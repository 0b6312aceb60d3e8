/*
 * Describes structures as ordered lists of shared member records, and compares, converts,
 * initializes and frees their values through each member's own type. Members are added first, then
 * Layout settles offsets, size and flags; the value methods depend on those offsets, and the flat
 * flag tells whether a value has anything to free. Conversion pairs members by position and undoes
 * the finished ones when a later one fails.
 */
#include "broker/zynstruct.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/zuclass.h"

namespace {

// Gives the next multiple at or above the value: 13 with multiple 4 gives (13 + 3) / 4 * 4 = 16. A
// multiple of 0 or 1 leaves the value as it is, which also avoids dividing by zero.
int32_t RoundUp(int32_t value, int32_t multiple) {
  return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value;
}

bool SameCanonicalName(const ZuAtom* a, const ZuAtom* b) {
  return a == b || (a && b && a->Canonical() == b->Canonical());
}

}  // namespace

ZynStructMember* ZynStructMember::Create(const char* name, ZynType* type, int32_t offset) {
  // The share count starts at 0 and grows in AddMember. The result is null when memory runs out,
  // and the constructor skips null members.
  return new (std::nothrow) ZynStructMember{ZuIntern(name), type, offset, 0};
}

ZynStruct::ZynStruct(ZuAtom* name, std::initializer_list<ZynStructMember*> members)
    : ZynType(name, ZynTypeStruct) {
  for (ZynStructMember* member : members)
    if (member) AddMember(member);
}

ZynStruct::~ZynStruct() {
  for (int32_t i = 0; i < members_.Count(); ++i) {
    ZynStructMember* member = Member(i);
    if (--member->shares <= 0) delete member;
  }
}

ZuClassDescriptor* ZynStruct::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZynStruct", &ZynType::ClassDescriptor);
}

ZuClassDescriptor* ZynStruct::GetClassDescriptor() const { return ClassDescriptor(); }

int32_t ZynStruct::HandleLifecycle(int32_t event, int32_t kind, ZynVector* deletions) {
  const int32_t passed = ZynType::HandleLifecycle(event, kind, deletions);
  // An answer of 0 from the base stops the event here; otherwise the members get the value the
  // base answered, not the original event.
  if (passed == 0) return passed;
  for (int32_t i = 0; i < members_.Count(); ++i)
    PassOn(passed, Member(i)->type, ZynRefLink, deletions);
  return passed;
}

void ZynStruct::AddMember(ZynStructMember* member) {
  ++member->shares;
  members_.Append(member);
  Link(member->type);
}

// For a 1-byte member and a 4-byte member aligned to 4, laid out from 0 with padding, pack 0 gives
// offsets 0 and 4 and size 8, while pack 2 gives offsets 0 and 2 and size 6.
uint32_t ZynStruct::Layout(bool computeOffsets, int32_t pack, int32_t start, bool padSize) {
  int32_t alignment = pack;
  uint16_t flags = ZynTypeFlat;
  for (int32_t i = 0; i < members_.Count(); ++i) {
    ZynType* type = Member(i)->type;
    if (pack == 0) alignment = std::max(alignment, type->Alignment());
    // A single member that is not flat makes the whole structure not flat, and a single one that
    // needs initializing passes that need on.
    if (!type->IsFlat()) flags &= static_cast<uint16_t>(~ZynTypeFlat);
    if (type->HasTypeFlags(ZynTypeNeedsInit)) flags |= ZynTypeNeedsInit;
  }
  SetTypeFlags(flags);
  for (int32_t i = 0; i < members_.Count(); ++i) {
    ZynStructMember* member = Member(i);
    if (computeOffsets) {
      start = RoundUp(start, std::min(member->type->Alignment(), alignment));
      member->offset = start;
      start += member->type->Size();
    } else {
      // Given offsets may overlap or be out of order, so the size is the furthest member end.
      start = std::max(start, member->offset + member->type->Size());
    }
  }
  if (alignment == 0) alignment = 1;
  else if (padSize) start = RoundUp(start, alignment);
  const uint32_t word = ZynBlockCodeWord(static_cast<uint32_t>(start), static_cast<uint32_t>(alignment));
  SetLayout(start, alignment, word);
  return word;
}

int32_t ZynStruct::Equals(ZynType* other) {
  if (!ZynType::Equals(other)) return 0;
  if (other == this) return 1;
  auto* theirs = static_cast<ZynStruct*>(other);
  if (theirs->MemberCount() != MemberCount()) return 0;
  for (int32_t i = 0; i < MemberCount(); ++i) {
    ZynStructMember* a = Member(i);
    ZynStructMember* b = theirs->Member(i);
    if (a->name != b->name || a->offset != b->offset || !a->type->Equals(b->type)) return 0;
  }
  return 1;
}

int32_t ZynStruct::CanConvertFrom(ZynType* source, uint32_t flags) {
  source = ZynStripAliases(source);
  if (source == this) return ZynConvertAlways;
  if (!source || source->Code() != ZynTypeStruct) return ZynOtherSourceAnswer(source);
  auto* from = static_cast<ZynStruct*>(source);
  if (from->MemberCount() != MemberCount()) return ZynConvertNever;
  int32_t answer = ZynConvertAlways;
  for (int32_t i = 0; i < MemberCount(); ++i) {
    ZynStructMember* mine = Member(i);
    ZynStructMember* theirs = from->Member(i);
    if ((flags & ZynConvertByName) && !SameCanonicalName(mine->name, theirs->name))
      return ZynConvertNever;
    const int32_t member = mine->type->CanConvertFrom(theirs->type, flags);
    if (member == ZynConvertNever) return ZynConvertNever;
    // One uncertain member makes the whole answer uncertain, but the loop goes on because a later
    // member can still rule the conversion out.
    if (member == ZynConvertDepends) answer = ZynConvertDepends;
  }
  return answer;
}

int32_t ZynStruct::ConvertFrom(ZynType* source, void* value, void* target, int32_t assign,
                               uint32_t flags, intptr_t extra) {
  // Old contents are released once for the whole structure, so the members below are converted
  // with assign 0 and treat their targets as raw storage.
  if (assign && !IsFlat()) FreeValue(target, extra);
  ZynResolvedSource resolved(source, value, ZynTypeStruct, this, extra);
  if (!resolved.Present() || resolved.Type()->Code() != ZynTypeStruct) return ZynConvertIncompatible;
  auto* from = static_cast<ZynStruct*>(resolved.Type());
  if (from->MemberCount() != MemberCount()) return ZynConvertIncompatible;
  auto* to = static_cast<char*>(target);
  auto* at = static_cast<char*>(resolved.Value());
  for (int32_t i = 0; i < MemberCount(); ++i) {
    ZynStructMember* mine = Member(i);
    ZynStructMember* theirs = from->Member(i);
    int32_t failure = ZynConvertIncompatible;
    if (!(flags & ZynConvertByName) || SameCanonicalName(mine->name, theirs->name))
      failure = mine->type->ConvertFrom(theirs->type, at + theirs->offset, to + mine->offset, 0,
                                        flags, extra);
    if (failure) {
      // Member i is left to its own ConvertFrom; only the members before it hold finished values.
      // A failure at member 2 frees members 0 and 1 where they are not flat.
      for (int32_t k = 0; k < i; ++k) {
        ZynStructMember* done = Member(k);
        if (!done->type->IsFlat()) done->type->FreeValue(to + done->offset, extra);
      }
      return failure;
    }
  }
  return 0;
}

void ZynStruct::FreeValue(void* value, intptr_t extra) {
  for (int32_t i = 0; i < MemberCount(); ++i) {
    ZynStructMember* member = Member(i);
    if (!member->type->IsFlat())
      member->type->FreeValue(static_cast<char*>(value) + member->offset, extra);
  }
}

void ZynStruct::InitValue(void* value) {
  for (int32_t i = 0; i < MemberCount(); ++i) {
    ZynStructMember* member = Member(i);
    void* at = static_cast<char*>(value) + member->offset;
    // Members are filled one by one, so padding between them is not written.
    if (member->type->HasTypeFlags(ZynTypeNeedsInit))
      member->type->InitValue(at);
    else
      std::memset(at, 0, static_cast<size_t>(member->type->Size()));
  }
}
