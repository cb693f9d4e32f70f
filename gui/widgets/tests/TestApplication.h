#pragma once
// One QApplication for every test of the widget library.

#include <QApplication>
#include <QDir>
#include <QString>

#include <ostream>

inline std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }

inline QApplication *testApplication() {
  static int argc = 1;
  static char name[] = "widgets_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

// Where the gallery pictures go: build/test/screens.
inline QString screensDirectory() {
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens");
  QDir().mkpath(dir);
  return dir;
}
