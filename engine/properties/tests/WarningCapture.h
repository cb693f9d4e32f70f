#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects what the code under test writes to Qt's warning output while it
// is alive.
class WarningCapture
{
public:
  WarningCapture() { previous = qInstallMessageHandler(&WarningCapture::handler); active = this; }
  ~WarningCapture()
  {
    qInstallMessageHandler(previous);
    active = nullptr;
  }
  QStringList messages;

private:
  static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
  {
    if (active && type == QtWarningMsg)
      active->messages.append(text);
  }
  static inline WarningCapture *active = nullptr;
  QtMessageHandler previous;
};
