/*
 * Keeps one global flag; each scope restores the value it found, so nested passes leave it set
 * until the outermost ends.
 */
#include "symbols/zinterp_preload.h"

namespace {

bool g_preload = false;

}  // namespace

bool PreloadPassActive() { return g_preload; }

PreloadPass::PreloadPass() : previous_(g_preload) { g_preload = true; }

PreloadPass::~PreloadPass() { g_preload = previous_; }
