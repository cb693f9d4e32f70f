#include "TargetIOServerTerminalModel.h"

TargetIOServerTerminalModel::TargetIOServerTerminalModel() : lines{QString("")} {}

TargetIOServerTerminalModel::~TargetIOServerTerminalModel() = default;

void TargetIOServerTerminalModel::keyPressed(int key, const QString &text)
{
  if (key == KeyBackspace) {
    if (!lines.last().isEmpty())
      lines.last().chop(1);
    return;
  }
  if (key == KeyReturn || key == KeyEnter) {
    addText(QStringLiteral("\n"));
    return;
  }
  if (key >= KeyShift && key <= KeyScrollLock)
    return;
  if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126)
    addText(text);
}

void TargetIOServerTerminalModel::addText(const QString &text)
{
  const QStringList pieces = text.split(QLatin1Char('\n'));
  lines.last() += pieces.first();
  for (int i = 1; i < pieces.size(); ++i)
    lines.append(pieces[i]);
}

void TargetIOServerTerminalModel::clear()
{
  lines = QStringList{QString("")};
  output.clear();
}

QString TargetIOServerTerminalModel::displayText() const
{
  return output + lines.join(QLatin1Char('\n'));
}

void TargetIOServerTerminalModel::writeText(const QString &text)
{
  if (!text.isEmpty())
    output += text;
}

QString TargetIOServerTerminalModel::readLine()
{
  if (lines.size() < 2)
    return QString();
  QString line = lines.takeFirst();
  if (line.isNull())
    line = QString("");
  output += line + QLatin1Char('\n');  // the echo stays in the display
  return line;
}

int TargetIOServerTerminalModel::lineAvailable()
{
  return int(lines.size()) - 1;
}

unsigned short TargetIOServerTerminalModel::readChar()
{
  QString &first = lines.first();
  if (!first.isEmpty()) {
    unsigned short c = first[0].unicode();
    first.remove(0, 1);
    output += QChar(c);
    return c;
  }
  if (lines.size() > 1) {
    lines.removeFirst();
    output += QLatin1Char('\n');
    return '\n';
  }
  return 0;
}

bool TargetIOServerTerminalModel::charAvailable()
{
  return lines.size() > 1 || !lines.first().isEmpty();
}
