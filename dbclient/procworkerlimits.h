#pragma once
#include <string>

#include "dbclient/procconfig.h"

// The limits a worker of the procedure server keeps: the configured
// address space (worker_memory) and processor time (worker_cpu), and the
// descriptors the system lets it open. A worker that one call left too
// near a limit for the next to run ends after its call, and says why in the
// server's log.

// Sets the address-space limit and notes the limits that later calls are
// measured against; once, at the worker's start. The hook is called
// (from the signal handler) when a call used up its processor time, just
// before the worker ends by SIGXCPU.
void LimitWorkerResources(const ServerConfig& config, void (*outOfProcessorTime)());

// Gives the call that is to run its worker_cpu: the soft processor-time
// limit goes to what the worker used so far and worker_cpu seconds more.
void GrantCallProcessorTime(const ServerConfig& config);

// Whether the call left the worker too near its address-space limit (an
// eighth of worker_memory left) or its descriptor limit (an eighth of it
// left) to serve another; logged when it did.
bool NearWorkerLimits(const ServerConfig& config);

// Whether a library failed to load for want of memory or descriptors (the
// loader's reason): the worker has too little left to serve.
bool LoaderRanShort(const std::string& reason);
