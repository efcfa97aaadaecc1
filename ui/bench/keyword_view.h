// The bench's keyword view: every word of a word list tried as the square's keyword in the background, the
// best matches listed, and the keyword and route of the square in the grid named.
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/solver_state.h"
#include "ui/bench/derived_from.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QThreadPool;
class QTimer;
class QTreeWidget;

namespace kestrune {

// Tries the words of a word list (the installed one, or one of the user's own, read on a worker thread) as
// keywords under every route and the chosen periods, and lists the best matches: keyword, route, period,
// score and plaintext. Choosing one previews it; Take writes it with its period. The list belongs to the
// ciphertext it was made from and goes when the text changes. Below, the view names the keyword and route of
// the square in the grid when it is a keyword square, if need be after moving its rows and columns. The view
// never changes the solver state itself: it asks its owner.
class KeywordView : public QWidget {
  Q_OBJECT

 public:
  explicit KeywordView(QWidget* parent = nullptr);
  // Stops a search under way and waits for its thread, which ends within a few milliseconds.
  ~KeywordView() override;

  // Takes the state a search starts from (a copy, replaced by every call). A new ciphertext ends a search
  // under way and clears the matches; the square's keyword is read again.
  void refresh(const bifid::SolverState& state);

  bool running() const;

  // The word list searched: a file of one word a line, or "" for the installed list. Kept in the settings.
  void setWordList(const QString& path);
  QString wordList() const;
  // The installed word list, or "" when none is installed.
  static QString InstalledWordList();

 public slots:
  // Tries every word of the list under every route and the periods chosen.
  void start();
  // Ends a search under way at once, listing the best found so far; why, when given, is said in the note.
  void stop(const QString& why = QString());

 signals:
  // The chosen match to preview: its period and 25 letters, or period 0 and "" for none.
  void previewChanged(std::int32_t period, const QString& cells, const kestrune::DerivedFrom& from);
  // The solver asked to take the chosen match's square (25 letters) with its period.
  void takeRequested(std::int32_t period, const QString& cells, const kestrune::DerivedFrom& from);
  // The solver asked to move the square's rows and columns so that its keyword reads (row r to order[r]).
  void relabelRequested(const std::array<int, 5>& order);
  // A search started or ended.
  void runningChanged(bool running);

 private:
  struct Run;       // one search's thread and what it found, shared with it
  struct WordList;  // a list read from its file

  void Poll();
  void Finish();
  DerivedFrom MatchesFrom() const;
  void ShowChosen();
  void Clear(const QString& note);
  void ChooseOwnList();
  void ShowListInUse();
  void ReadSquare();
  void SetNote(const QString& text);

  bifid::SolverState input_{};
  std::string shownCipher_;               // the ciphertext the listed matches belong to
  QString ownList_;                       // "" for the installed list
  std::shared_ptr<Run> run_;              // the last search started, none when the text changed under it
  bool finished_ = true;                  // the last search's findings are shown
  std::shared_ptr<const WordList> list_;  // the last list read, kept for the next search and for naming
  std::array<int, 5> readOrder_{0, 1, 2, 3, 4};

  QThreadPool* pool_;
  QTimer* timer_;
  QPushButton* search_;
  QPushButton* stop_;
  QSpinBox* fromPeriod_;
  QSpinBox* toPeriod_;
  QProgressBar* progress_;
  QLabel* note_;
  QTreeWidget* results_;
  QPushButton* take_;
  QLabel* listInUse_;
  QPushButton* ownListButton_;
  QPushButton* installedButton_;
  QLabel* squareKeyword_;
  QPushButton* align_;
};

}  // namespace kestrune
