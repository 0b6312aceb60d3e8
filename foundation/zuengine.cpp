/*
 * Keeps the services table, engine mode and image-read flag in plain globals without a lock; both
 * setters return the old value so that callers can restore it.
 */
#include "foundation/zuengine.h"

namespace {
ZuEngineServices g_services = {};
int32_t g_engineMode = EngineModeIdle;
bool g_imageReading = false;
}  // namespace

const ZuEngineServices& ZuGetEngineServices() { return g_services; }

ZuEngineServices ZuSetEngineServices(const ZuEngineServices& services) {
  ZuEngineServices previous = g_services;
  g_services = services;
  return previous;
}

int32_t GetEngineMode() { return g_engineMode; }

int32_t SetEngineMode(int32_t mode) {
  int32_t previous = g_engineMode;
  g_engineMode = mode;
  return previous;
}

bool ZuImageReadActive() { return g_imageReading; }

ZuImageReadGuard::ZuImageReadGuard() : previous_(g_imageReading) { g_imageReading = true; }

// Restoring the saved flag, not false, keeps an outer guard's mark when guards nest.
ZuImageReadGuard::~ZuImageReadGuard() { g_imageReading = previous_; }
