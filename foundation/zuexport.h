#pragma once
// Marks an entry point that the shared libraries export; everything else
// stays hidden (-fvisibility=hidden).
#define ZU_EXPORT __attribute__((visibility("default")))
