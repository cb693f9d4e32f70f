#include "DocGenSourceBrowserCParser.h"

#include <QFile>
bool DocGenSourceBrowserCParser::parseFile(const QString &path, const QStringList &commentTags)
{
  if (source.isNull()) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
      return false;
    source = QString::fromUtf8(f.readAll());
  }
  position = 0;
  atEnd = false;
  const bool done = parse(path, commentTags);
  source = QString();
  atEnd = true;
  return done;
}

bool DocGenSourceBrowserCParser::readLine(QString &line)
{
  if (atEnd || position > source.size())
    return false;
  if (position == source.size()) {
    atEnd = true;
    return false;
  }
  int end = int(source.indexOf(QLatin1Char('\n'), position));
  if (end < 0)
    end = int(source.size());
  int stop = end;
  if (stop > position && source.at(stop - 1) == QLatin1Char('\r'))
    --stop;
  line = source.mid(position, stop - position);
  position = end + 1;
  return true;
}

void DocGenSourceBrowserCParser::warning(const QString &path, int line, const QString &message)
{
  warnings << QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(message);
}
