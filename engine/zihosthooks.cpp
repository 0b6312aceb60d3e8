/*
 * Looks up host callbacks by type, first in a program's own words and then in its fallback, and
 * keeps one activation hook for the whole process.
 */
#include "engine/zihosthooks.h"

#include "engine/zidecl.h"
#include "foundation/zumsgbox.h"

namespace {

ZiActivationHook g_activationHook = nullptr;

bool IsHostHookType(int32_t type) { return type >= kHostHookExit && type <= kHostHookThird; }

}  // namespace

ZiHostHook ZiHostHooks::Get(int32_t type) const {
  if (!IsHostHookType(type)) return nullptr;
  // Types 1 to 3 use indexes 0 to 2; an empty word passes the question on, through as many
  // fallbacks as are chained.
  if (ZiHostHook hook = words_[type - 1]) return hook;
  return fallback_ ? fallback_->Get(type) : nullptr;
}

void ZiHostHooks::Set(int32_t type, ZiHostHook hook) {
  if (IsHostHookType(type)) words_[type - 1] = hook;
}

ZiHostHook GetHook(ZiDecl* module, int32_t type) {
  if (type == 0) return nullptr;
  if (!IsHostHookType(type)) ZuReportFatal("GetHook: invalid hook type value");
  ZiContainerDecl* program = module ? module->FindProgram() : nullptr;
  ZiHostHooks* hooks = program ? program->HostHooks() : nullptr;
  return hooks ? hooks->Get(type) : nullptr;
}

void SetActivationHook(ZiActivationHook hook) { g_activationHook = hook; }

ZiActivationHook GetActivationHook() { return g_activationHook; }
