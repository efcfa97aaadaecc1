// Starts the program: one window, run until it is closed.
#include <QApplication>

#include "ui/main_form.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrune"));
  try {
    TBifid_GUI Bifid_GUI;
    Bifid_GUI.show();
    QApplication::exec();
  } catch (const std::exception& error) {
    ShowException(nullptr, error);
  }
  return 0;
}
