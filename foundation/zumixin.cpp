#include "foundation/zumixin.h"

ZuAtom* ZuMixinId::Atom() {
  ZuAtom* atom = atom_.load(std::memory_order_acquire);
  if (!atom) {
    // Interning is idempotent, so a racing thread stores the same atom.
    atom = ZuIntern(name_);
    atom_.store(atom, std::memory_order_release);
  }
  return atom;
}
