#pragma once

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
  static char name[] = "frame_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

// Collects Qt's warnings while it lives.
class WarningCatcher
{
public:
  WarningCatcher() { previous = qInstallMessageHandler(&WarningCatcher::handler); current() = this; }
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
