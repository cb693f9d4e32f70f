#include "TargetIOServerTerminalInterface.h"

TargetIOServerTerminalInterface::~TargetIOServerTerminalInterface() = default;

bool TargetIOServerTerminalInterface::readLineBytes(QByteArray &line)
{
  const QString text = readLine();
  if (text.isNull())
    return false;
  line = text.toUtf8();
  return true;
}

QByteArray TargetIOServerTerminalInterface::readCharBytes()
{
  if (!charAvailable())
    return QByteArray();
  QString character = QChar(readChar());
  // A character beyond the 16-bit range comes as two halves.
  if (character[0].isHighSurrogate() && charAvailable())
    character += QChar(readChar());
  return character.toUtf8();
}

bool TargetIOServerTerminalInterface::writeBytes(const QByteArray &)
{
  return false;
}
