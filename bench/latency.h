// What the window's timing programs share: the median and 99th percentile of a run of timings, the random
// 800-letter ciphertext they paste, and the answer to the message that paste brings up.
// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace kestrune::bench {

struct Figures {
  double median = 0;
  double p99 = 0;
};

// The figures of a run; values must not be empty.
inline Figures Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values[values.size() * 99 / 100]};
}

// 800 random letters in groups of five, as a ciphertext is often written.
inline QString Ciphertext(std::mt19937& random) {
  QString text;
  for (int i = 0; i < 800; ++i) {
    text += QChar(char16_t(u'A' + random() % 26));
    if (i % 5 == 4) text += u' ';
  }
  return text;
}

// Answers every message box as soon as it opens (the note about a cut paste, which such a ciphertext
// brings up), for as long as the returned timer lives.
inline std::unique_ptr<QTimer> AnswerMessages() {
  auto answer = std::make_unique<QTimer>();
  QObject::connect(answer.get(), &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  answer->start(5);
  return answer;
}

}  // namespace kestrune::bench
