/*
 * Picks one object among several of the same name by kind, system and version. A caller sets the
 * wanted values, may seed a hint through SetBest, then runs Search over one or more tables; the
 * best candidate carries over between them.
 */
#include "broker/zynlookup.h"

#include "foundation/zumap.h"

void ZynLookupState::SetBest(ZynToplevel* candidate) {
  best = candidate;
  bestMajor = candidate ? candidate->MajorVersion() : -1;
  bestMinor = candidate ? candidate->MinorVersion() : -1;
}

void ZynLookupState::Consider(ZynToplevel* candidate) {
  if (!candidate || !ZynKindPasses(filter, candidate->Kind())) return;
  // An exact match of both wanted numbers ends the contest; later candidates cannot replace it.
  if (best && bestMajor == wantedMajor && bestMinor == wantedMinor) return;
  if (forView && wantedSystem != -1 && candidate->SystemId() != wantedSystem) return;
  const int32_t major = candidate->MajorVersion();
  const int32_t minor = candidate->MinorVersion();
  if (wantedMajor != -1 ? major != wantedMajor : major < bestMajor) return;
  // With any version wanted and 2.5 as best, 3.1 wins in a plain lookup but loses in a view, since
  // 1 is below 5. Equal versions replace the best.
  if (wantedMinor != -1) {
    if (minor != wantedMinor) return;
  } else if (forView) {
    // A view compares the minors whatever the majors.
    if (minor < bestMinor) return;
  } else if (major == bestMajor && minor < bestMinor) {
    return;
  }
  best = candidate;
  bestMajor = major;
  bestMinor = minor;
}

void ZynLookupState::Search(const ZuAtomMap* table, const ZuAtom* name,
                            int32_t caseInsensitive) {
  if (!table || !name) return;
  table->ForEachMatch(name, caseInsensitive ? 1 : 0,
                      [](void* user, ZuAtom* const*, void* value) {
                        static_cast<ZynLookupState*>(user)->Consider(
                            static_cast<ZynToplevel*>(value));
                      },
                      this);
}

bool ZynVersionAtLeast(ZynToplevel* object, int32_t major, int32_t minor) {
  const int32_t objectMajor = object->MajorVersion();
  return objectMajor > major || (objectMajor == major && object->MinorVersion() >= minor);
}
