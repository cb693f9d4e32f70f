#pragma once
// One QApplication for the script window tests, and where their pictures go.

#include <QApplication>
#include <QDir>
#include <QString>

#include <ostream>

inline std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }

inline QApplication *scriptTestApplication() {
  static int argc = 1;
  static char name[] = "scriptgui_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

inline QString scriptScreensDirectory() {
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens");
  QDir().mkpath(dir);
  return dir;
}
