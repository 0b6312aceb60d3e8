// The member lookups of a coded class: listing with inheritance and
// replacement, finding by name, and the default member.
#include <vector>

#include "broker/zyncodedclass.h"

namespace {

bool NameMatches(const ZynBase* member, const ZuAtom* name, bool ignoreCase) {
  const ZuAtom* own = member->Name();
  if (own == name) return true;
  return ignoreCase && own && name && own->Canonical() == name->Canonical();
}

bool IsHidden(const ZynBase* member) { return (member->Flags() & ZynMemberHidden) != 0; }

ZynToplevel* HeldMember(ZynBase* member) {
  member->AddRef();
  return static_cast<ZynToplevel*>(member);
}

}  // namespace

void ZynCodedClass::AppendSelected(ZynVector& list, uint8_t filter) const {
  const uint8_t category = filter & 0xF0;
  if (filter == ZynFilterAll) {
    list.AppendAll(functions_);
    list.AppendAll(properties_);
    list.AppendAll(others_);
  } else if (category == ZynKindFunction) {
    list.AppendAll(functions_);
  } else if (category == ZynKindProperty) {
    list.AppendAll(properties_);
  } else {
    list.AppendAll(others_);
  }
}

ZynVector ZynCodedClass::Listed(ZuAtom* name, bool ignoreCase, bool inherit, intptr_t word,
                                uint8_t filter) {
  // The bases' lists, in base order, without duplicates.
  ZynVector inherited(true);
  if (inherit) {
    for (int32_t b = 0; b < bases_.Count(); ++b) {
      ZynClass* base = ZynAsClass(bases_.At(b));
      if (!base) continue;
      ZynVector list = name ? base->MembersNamed(name, ignoreCase, true, word, filter)
                            : base->Members(true, filter);
      for (int32_t i = 0; i < list.Count(); ++i)
        if (inherited.IndexOf(list.At(i)) < 0) inherited.Append(list.At(i));
    }
  }
  // The own members from the last to the first: each takes the member it
  // replaces out of the inherited list, and stays itself only when it is
  // visible and passes.
  ZynVector own(false);
  AppendSelected(own, filter);
  std::vector<ZynBase*> kept;
  for (int32_t i = own.Count() - 1; i >= 0; --i) {
    auto* member = static_cast<ZynToplevel*>(own.At(i));
    if (!member) continue;
    if (member->Flags() & ZynMemberReplaces)
      if (ZynToplevel* replaced = member->Overridden()) inherited.Remove(replaced);
    if (IsHidden(member) || !ZynKindPasses(filter, member->Kind())) continue;
    if (name && !NameMatches(member, name, ignoreCase)) continue;
    kept.push_back(member);
  }
  ZynVector result(true);
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) result.Append(*it);
  for (int32_t i = 0; i < inherited.Count(); ++i) result.Append(inherited.At(i));
  return result;
}

ZynVector ZynCodedClass::Members(bool inherit, uint8_t filter) {
  return Listed(nullptr, false, inherit, 0, filter);
}

ZynVector ZynCodedClass::MembersNamed(ZuAtom* name, bool ignoreCase, bool inherit, intptr_t word,
                                      uint8_t filter) {
  if (!name) return ZynVector(true);
  return Listed(name, ignoreCase, inherit, word, filter);
}

ZynToplevel* ZynCodedClass::FindMember(ZuAtom* name, bool ignoreCase, bool inherit,
                                       intptr_t word, uint8_t filter) {
  if (!name) return nullptr;
  // 0xFF searches every list; exactly the function and property
  // categories search theirs; any other filter the other members.
  std::vector<const ZynVector*> lists;
  if (filter == ZynFilterAll) lists = {&functions_, &properties_, &others_};
  else if (filter == (ZynKindFunction | 0x0F)) lists = {&functions_};
  else if (filter == (ZynKindProperty | 0x0F)) lists = {&properties_};
  else lists = {&others_};
  for (const ZynVector* list : lists) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      ZynBase* member = list->At(i);
      if (!member || !NameMatches(member, name, ignoreCase)) continue;
      if (!ZynKindPasses(filter, member->Kind())) continue;
      // A hidden member hides the bases' members of its name too.
      return IsHidden(member) ? nullptr : HeldMember(member);
    }
  }
  if (!inherit) return nullptr;
  for (int32_t b = 0; b < bases_.Count(); ++b) {
    ZynClass* base = ZynAsClass(bases_.At(b));
    if (ZynToplevel* found = base ? base->FindMember(name, ignoreCase, true, word, filter) : nullptr)
      return found;
  }
  return nullptr;
}

ZynToplevel* ZynCodedClass::DefaultMember(bool inherit, intptr_t word) {
  for (int32_t i = 0; i < properties_.Count(); ++i) {
    ZynBase* property = properties_.At(i);
    if (property && (property->Flags() & ZynPropertyDefault))
      return IsHidden(property) ? nullptr : HeldMember(property);
  }
  if (!inherit) return nullptr;
  for (int32_t b = 0; b < bases_.Count(); ++b) {
    ZynClass* base = ZynAsClass(bases_.At(b));
    if (ZynToplevel* found = base ? base->DefaultMember(true, word) : nullptr) return found;
  }
  return nullptr;
}
