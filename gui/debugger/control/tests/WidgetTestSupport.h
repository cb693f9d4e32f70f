#pragma once
// The one QApplication of the widget tests (offscreen unless the
// environment names a platform) and the folder of the windows' pictures.

#include <QApplication>
#include <QDir>
#include <QString>

inline QApplication *application()
{
  static int argc = 1;
  static char name[] = "control_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

inline QString screens()
{
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens");
  QDir().mkpath(dir);
  return dir;
}
