// Starts the program: one window, run until it is closed; or, for --print, --help and --version, no window.
// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "ui/bench/bench_window.h"
#include "ui/command_line.h"
#include "ui/main_form.h"
#include "ui/session/session_controller.h"

int main(int argc, char* argv[]) {
  kestrune::GuardStandardStreams();
  if (kestrune::WantsNoWindow(argc, argv)) {
    const QCoreApplication application(argc, argv);  // needs no display
    return kestrune::RunWithoutWindow(argc, argv);
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrune"));
  QGuiApplication::setDesktopFileName(
      QStringLiteral("org.kestrune.Kestrune"));  // ties the window to its menu entry
  const kestrune::StartRequest start = kestrune::ReadStartRequest(argc, argv);
  if (start.exitCode != 0) return start.exitCode;
  try {
    QIcon icon;
    for (const char* size : {"32", "64", "256"}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    TBifid_GUI Bifid_GUI;
    kestrune::SessionController session(Bifid_GUI);
    if (start.session) session.OpenAtStart(*start.session, start.path);
    kestrune::AttachBench(Bifid_GUI, [&session](QMainWindow& bench) { session.Furnish(bench); });
    kestrune::FitOnScreen(Bifid_GUI);
    Bifid_GUI.show();
    // The window manager's frame is known once the window is up; placed again should it stick out.
    QTimer::singleShot(0, &Bifid_GUI, [&Bifid_GUI] { kestrune::FitOnScreen(Bifid_GUI); });
    QApplication::exec();
  } catch (const std::exception& error) {
    kestrune::ShowException(nullptr, error);
  }
  return 0;
}
