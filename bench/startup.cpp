// Opens one window and quits as soon as it has first been painted, for timing start-up as a whole
// process. real: the program's window; floor: the same Designer form with no handlers and no solver;
// bare: an empty window of the same size.
// Usage: startup real|floor|bare
// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QTimer>
#include <cstring>
#include <memory>

#include "ui/main_form.h"
#include "ui_main_form.h"  // the Designer form alone, for the floor

namespace {

// Quits the application once the watched window has been painted.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QApplication::quit);
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const char* mode = argc > 1 ? argv[1] : "real";
  std::unique_ptr<QWidget> window;
  Ui::TBifid_GUI floorForm;
  if (std::strcmp(mode, "real") == 0) {
    window = std::make_unique<TBifid_GUI>();
  } else if (std::strcmp(mode, "floor") == 0) {
    window = std::make_unique<QWidget>();
    floorForm.setupUi(window.get());
  } else if (std::strcmp(mode, "bare") == 0) {
    window = std::make_unique<QWidget>();
    window->resize(819, 492);
  } else {
    return 2;
  }
  FirstPaint firstPaint;
  window->installEventFilter(&firstPaint);
  window->show();
  return QApplication::exec();
}
