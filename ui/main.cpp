// Starts the program: one window, run until it is closed.
#include <QApplication>
#include <QIcon>

#include "ui/bench/bench_window.h"
#include "ui/main_form.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrune"));
  QGuiApplication::setDesktopFileName(
      QStringLiteral("org.kestrune.Kestrune"));  // ties the window to its menu entry
  try {
    QIcon icon;
    for (const char* size : {"32", "64", "256"}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    TBifid_GUI Bifid_GUI;
    kestrune::AttachBench(Bifid_GUI);
    Bifid_GUI.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    kestrune::ShowException(nullptr, error);
  }
  return 0;
}
