/*
 * Looks up the members a binding offers and keeps the entries that map them onto another class.
 * Lookups ask the class first and then let each mixin pair append its own members. MapMembers
 * works on the entries already added: it finds each a free name, looks that up in the mapped
 * class, drops entries without a match, fills the gaps and sorts. The entries found so far decide
 * which names are taken, so their order affects the result.
 */
#include <string>
#include <utility>

#include "broker/zynbroker.h"
#include "broker/zyncallplan.h"
#include "broker/zynmixinbinding.h"
#include "broker/zynthunk.h"

namespace {

// The filter of every kind of the kind's category.
constexpr uint8_t CategoryFilter(uint8_t kind) { return static_cast<uint8_t>(kind | 0x0F); }

// Holds a broker object in a member entry.
ZynToplevel* Hold(ZynToplevel* member) {
  if (member) member->AddRef();
  return member;
}

// The value of the name's trailing digits, which go from the text; 0 (and
// the digits stay) when there are none or too many to count.
uint32_t CutTrailingNumber(std::string& text) {
  size_t digits = text.size();
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  const size_t count = text.size() - digits;
  // Nine digits fit in 32 bits, ten may not, so a longer run stays part of the text.
  if (count == 0 || count > 9) return 0;
  const uint32_t value = static_cast<uint32_t>(std::stoul(text.substr(digits)));
  text.resize(digits);
  return value;
}

}  // namespace

void ZynMixinBinding::AddContributions(ZynVector& members, ZuAtom* name, bool caseInsensitive,
                                       bool inherit, uint8_t filter) {
  for (Taken& pair : mixins_) {
    pair.own->AddMembers(this, pair.ownData, members, name, caseInsensitive, inherit, filter);
    if (pair.peer)
      pair.peer->AddMembers(this, pair.own, pair.peerData, members, name, caseInsensitive,
                            inherit, filter);
  }
}

ZynVector ZynMixinBinding::Members(bool inherit, uint8_t filter) {
  ZynVector members(class_->Members(inherit, filter), true);
  AddContributions(members, nullptr, 0, inherit, filter);
  return members;
}

ZynToplevel* ZynMixinBinding::FindMember(ZuAtom* name, bool caseInsensitive, bool inherit,
                                         intptr_t word, uint8_t filter) {
  ZynVector found(true);
  if (ZynToplevel* member = class_->FindMember(name, caseInsensitive, inherit, word, filter)) {
    found.Append(member);
    // The vector keeps its own reference, so the one FindMember returned is given back.
    member->Release();
  }
  AddContributions(found, name, caseInsensitive, inherit, filter);
  if (found.Count() == 0) return nullptr;
  // The class's own member was appended first, so it wins over the mixins. The result is held
  // before the vector goes and drops its references.
  return Hold(static_cast<ZynToplevel*>(found.At(0)));
}

ZynMemberEntry* ZynMixinBinding::AddEntry(ZynToplevel* source, ZynToplevel* target) {
  auto* entry = new ZynMemberEntry;
  entry->source = Hold(source);
  entry->target = Hold(target);
  if (ZynToplevel* member = target ? target : source) entry->kind = member->Kind();
  entries_.push_back(entry);
  return entry;
}

void ZynMixinBinding::FreeEntry(ZynMemberEntry* entry) {
  // The tag beside each word decides how it is freed; a word tagged as holding nothing is left
  // alone.
  for (int i = 0; i < 2; ++i) {
    if (entry->holds[i] == ZynEntryHoldsPlan)
      ZynFreeCallPlan(reinterpret_cast<ZynCallPlan*>(entry->words[i]), 0);
    else if (entry->holds[i] == ZynEntryHoldsThunk)
      ZynFreeThunk(reinterpret_cast<void*>(entry->words[i]));
  }
  ZynRelease(entry->source);
  ZynRelease(entry->target);
  delete entry;
}

bool ZynMixinBinding::NameInUse(ZuAtom* name, bool caseInsensitive, uint8_t filter,
                                const ZynMemberEntry* entry) {
  for (const ZynMemberEntry* other : entries_) {
    // The entry being named is skipped, so its present target does not block its own name.
    if (other == entry || !other->target) continue;
    if (ZynKindPasses(filter, other->target->Kind()) &&
        ZynNamesMatch(other->target->Name(), name, caseInsensitive))
      return true;
  }
  // Sub-context class names block a name whatever the filter says.
  for (const ZynMixinBinding* context : subContexts_)
    if (ZynNamesMatch(context->class_->Name(), name, caseInsensitive)) return true;
  for (int32_t i = 0; i < reserved_.Count(); ++i) {
    auto* cls = static_cast<ZynClass*>(reserved_.At(i));
    if (ZynToplevel* member = cls->FindMember(name, caseInsensitive, 1, 0, filter)) {
      member->Release();
      return true;
    }
  }
  return false;
}

ZuAtom* ZynMixinBinding::UniqueName(ZuAtom* name, bool caseInsensitive, uint8_t filter,
                                    const ZynMemberEntry* entry) {
  // A null or unused name comes back unchanged.
  if (!name || !NameInUse(name, caseInsensitive, filter, entry)) return name;
  std::string stem = name->Text();
  // If Item7 is taken, the stem is Item and the search starts at Item8; a taken Item starts at
  // Item1. Leading zeros are lost, so Item007 also leads to Item8.
  const uint64_t start = CutTrailingNumber(stem);
  for (uint64_t number = start + 1;; ++number) {
    ZuAtom* candidate = ZuIntern((stem + std::to_string(number)).c_str());
    if (!NameInUse(candidate, caseInsensitive, filter, entry)) return candidate;
  }
}

void ZynMixinBinding::SortEntries(uint8_t filter) {
  auto order = [](const ZynMemberEntry* entry) {
    return entry->target ? entry->target->SortOrder() : 0;
  };
  // Sorts by exchange among the entries that pass the filter; the others keep their positions.
  // Entries with equal order may change places: 2a, 2b, 1 becomes 1, 2b, 2a.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!ZynKindPasses(filter, entries_[i]->kind)) continue;
    for (size_t j = i + 1; j < entries_.size(); ++j) {
      if (ZynKindPasses(filter, entries_[j]->kind) && order(entries_[j]) < order(entries_[i]))
        std::swap(entries_[i], entries_[j]);
    }
  }
}

void ZynMixinBinding::MapMembers(bool caseInsensitive, bool kindFlag,
                                 ZynMemberNameFunction nameOf, intptr_t word) {
  if (!mapped_) return;
  for (size_t i = 0; i < entries_.size();) {
    ZynMemberEntry* entry = entries_[i];
    ZynToplevel* target = nullptr;
    if (entry->source) {
      const uint8_t category = CategoryFilter(entry->source->Kind());
      ZuAtom* name = nameOf ? nameOf(entry->source, word) : entry->source->Name();
      // Two sources named Add map in turn: the first takes Add, the second finds it in use and
      // asks for Add1. If the mapped class has no Add1, the second entry is dropped.
      ZuAtom* unique = UniqueName(name, caseInsensitive, kindFlag ? category : ZynFilterAll, entry);
      if (unique) target = mapped_->FindMember(unique, caseInsensitive, 0, 0, category);
    }
    ZynRelease(entry->target);
    // FindMember returned a new reference, which passes to the entry without another AddRef. A
    // null is stored too, so FreeEntry below does not release the old target twice.
    entry->target = target;
    if (!target) {
      FreeEntry(entry);
      // The next entry moves into this position, so the index stays. Pointers to the dropped entry
      // are invalid from here on.
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    entry->kind = target->Kind();
    ++i;
  }
  AddMissingEntries(caseInsensitive);
  SortEntries(ZynFilterAll);
}

void ZynMixinBinding::AddMissingEntries(bool caseInsensitive) {
  if (!mapped_) return;
  ZynVector members(mapped_->Members(0, ZynFilterAll), true);
  for (int32_t i = 0; i < members.Count(); ++i) {
    auto* member = static_cast<ZynToplevel*>(members.At(i));
    bool targeted = false;
    // Compared by identity, not name, so a member of the same name in another class does not
    // count.
    for (const ZynMemberEntry* entry : entries_) targeted = targeted || entry->target == member;
    if (targeted) continue;
    // The source may be inherited although only own members are mapped. It may also be null, and
    // the entry is still added.
    ZynToplevel* source =
        FindMember(member->Name(), caseInsensitive, 1, 0, CategoryFilter(member->Kind()));
    AddEntry(source, member);
    // AddEntry took its own reference, so the one from the lookup is given back.
    ZynRelease(source);
  }
}
