// The priority of the bench's worker threads, below the window's, and pools let go without waiting.
// SPDX-License-Identifier: MIT
#include "ui/bench/worker_priority.h"

#include <QThreadPool>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>  // setpriority
#include <unistd.h>        // gettid

#include <cerrno>
#endif

namespace kestrune {

void YieldToTheWindow() {
#if defined(__linux__)
  thread_local const bool lowered = [] {
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    return errno == 0 && setpriority(PRIO_PROCESS, thread, std::min(nice + 5, 19)) == 0;
  }();
  (void)lowered;
#endif
}

namespace {

std::mutex leftLock;
std::vector<QThreadPool*> left;  // pools whose work went on after their view, guarded by leftLock

void WaitForLeftWork() {
  const std::lock_guard<std::mutex> hold(leftLock);
  for (QThreadPool* pool : left) delete pool;  // waits for its work
  left.clear();
}

}  // namespace

void LetFinish(QThreadPool* pool) {
  if (pool == nullptr) return;
  pool->setParent(nullptr);
  if (pool->waitForDone(0)) {
    delete pool;
    return;
  }
  const std::lock_guard<std::mutex> hold(leftLock);
  // Deleted when a later view lets go, once done; the rest are waited for at exit. Registered at every
  // call: handlers run in the reverse order of registration and of the construction of statics, so the
  // last one runs before the destruction of any table the work built before this call.
  std::erase_if(left, [](QThreadPool* done) {
    if (!done->waitForDone(0)) return false;
    delete done;
    return true;
  });
  left.push_back(pool);
  std::atexit(WaitForLeftWork);
}

}  // namespace kestrune
