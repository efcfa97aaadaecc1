// Hands fuzzer input to the session file reader as a file's bytes, and aborts on anything but a clean
// refusal (one line of message) or a session that keeps the record's invariants, has its plaintext
// recomputed, reads back as the same session once written, and is then written the same again.
// SPDX-License-Identifier: MIT
#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/decipher.h"
#include "core/solver_state.h"
#include "fuzz/invariants.h"
#include "ui/session/session_file.h"

namespace {

using namespace bifid;

using fuzz::Breach;
using fuzz::Check;

// A state read from a file also has a period of 0 or more and its plaintext worked out.
void CheckInvariants(const SolverState& state) {
  fuzz::CheckStateInvariants(state);
  Check(state.Period >= 0, "a period of 0 or more");
  SolverState deciphered = state;
  Decipher(deciphered);
  Check(deciphered == state, "plaintext recomputed on reading");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  kestrune::Session session;
  try {
    session = kestrune::ParseSession(bytes, QStringLiteral("fuzz.kestrune"));
  } catch (const kestrune::SessionError& error) {
    const std::string_view message = error.what();
    Check(!message.empty() && message.find('\n') == std::string_view::npos, "a refusal says why in one line");
    Check(message.find("fuzz.kestrune") != std::string_view::npos, "a refusal names the file");
    return 0;
  }
  CheckInvariants(session.state);

  const QByteArray written = kestrune::SessionBytes(session);
  try {
    const kestrune::Session again = kestrune::ParseSession(written, QStringLiteral("again.kestrune"));
    const SolverState& a = session.state;
    const SolverState& b = again.state;
    // The same session; only PasteBuffer bytes beyond the kept text may differ (a zero byte in the text
    // with no letter after it ends what is kept, and nothing shows beyond it).
    Check(kestrune::KeptPaste(a) == kestrune::KeptPaste(b), "the kept paste reads back");
    Check(a.CipherLen == b.CipherLen && std::memcmp(a.CipherText, b.CipherText, sizeof a.CipherText) == 0,
          "the ciphertext reads back");
    Check(a.Period == b.Period, "the period reads back");
    Check(std::memcmp(a.KeySquare, b.KeySquare, sizeof a.KeySquare) == 0, "the square reads back");
    Check(std::memcmp(a.PlainText, b.PlainText, sizeof a.PlainText) == 0, "the plaintext reads back");
    Check(again.cribs == session.cribs && again.notes == session.notes, "cribs and notes read back");
    Check(kestrune::SessionBytes(again) == written, "written again the same");
  } catch (const kestrune::SessionError&) {
    Breach("a written session is refused");
  }
  return 0;
}
