/*
 * Makes the worker's record in an anonymous in-memory file, which both processes map shared
 * through its descriptor.
 */
#include "dbclient/procactivity.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

WorkerActivity* CreateWorkerActivity(int* fd) {
  *fd = memfd_create("tq5srv-worker", MFD_CLOEXEC);
  if (*fd < 0) return nullptr;
  WorkerActivity* activity = ftruncate(*fd, sizeof(WorkerActivity)) == 0 ? MapWorkerActivity(*fd) : nullptr;
  if (activity == nullptr) {
    close(*fd);
    *fd = -1;
    return nullptr;
  }
  // Constructs the record in place. MapWorkerActivity just casts the mapping, so a second mapping
  // leaves the phase and texts already written there.
  return new (activity) WorkerActivity;
}

WorkerActivity* MapWorkerActivity(int fd) {
  void* memory = mmap(nullptr, sizeof(WorkerActivity), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<WorkerActivity*>(memory);
}

void UnmapWorkerActivity(WorkerActivity* activity) {
  if (activity != nullptr) munmap(activity, sizeof(WorkerActivity));
}
