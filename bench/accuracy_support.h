// What the solving-accuracy programs share: the processor time of the calling thread, and the held-out
// English text read as plaintext letters.
// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/core/encipher.h"  // PlainLetters

namespace kestrune::bench {

// Seconds of processor time the calling thread has used: the machines these run on are shared, so wall-clock
// time would measure the other work too.
inline double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The letters of the text at path, as plaintext ("A".."Z", J as I); empty when it cannot be read.
inline std::string LoadPlain(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return bifid::fixtures::PlainLetters(text.str());
}

}  // namespace kestrune::bench
