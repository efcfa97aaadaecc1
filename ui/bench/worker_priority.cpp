// The priority of the bench's worker threads, below the window's.
// SPDX-License-Identifier: MIT
#include "ui/bench/worker_priority.h"

#include <algorithm>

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

}  // namespace kestrune
