/*
 * Keeps the flag in one variable; a nested guard restores true, so the flag holds until the
 * outermost guard ends.
 */
#include "symbols/birestorebinding.h"

namespace {

bool g_binding = false;

}  // namespace

bool BindingRestoredSymbols() { return g_binding; }

RestoredSymbolBinding::RestoredSymbolBinding() : previous_(g_binding) { g_binding = true; }

RestoredSymbolBinding::~RestoredSymbolBinding() { g_binding = previous_; }
