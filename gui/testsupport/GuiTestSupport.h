#pragma once
// What the tests of the GUI libraries share: one QApplication (offscreen
// unless the environment names a platform), build/test/screens for the
// pictures of the windows, QString printing for the test framework and a
// catcher of Qt's warnings.

#include <QApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <ostream>

inline std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
  *os << "{";
  for (const QString &text : list)
    *os << "\n  \"" << text.toStdString() << "\"";
  *os << " }";
}

inline QApplication *testApplication()
{
  static int argc = 1;
  static char name[] = "gui_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

// Where the pictures of the windows go: build/test/screens.
inline QString screensDirectory()
{
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens");
  QDir().mkpath(dir);
  return dir;
}

// Collects Qt's warnings while it lives.
class WarningCatcher
{
public:
  WarningCatcher()
  {
    previous = qInstallMessageHandler(&WarningCatcher::handler);
    current() = this;
  }
  ~WarningCatcher()
  {
    qInstallMessageHandler(previous);
    current() = nullptr;
  }
  QStringList warnings;

private:
  static WarningCatcher *&current()
  {
    static WarningCatcher *c = nullptr;
    return c;
  }
  static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
  {
    if (current() && type == QtWarningMsg)
      current()->warnings.append(text);
  }
  QtMessageHandler previous;
};
