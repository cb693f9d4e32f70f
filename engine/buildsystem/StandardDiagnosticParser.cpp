#include "StandardDiagnosticParser.h"

#include "Bookmark.h"

#include <QFileInfo>

int StandardDiagnosticParser::parse(const QString &line, Bookmark &result, bool)
{
  // The file starts at the first word that begins with "/" or "./".
  int fileStart = 0;
  for (int i = 0; i < line.size(); ++i) {
    if (i > 0 && line[i - 1] != QLatin1Char(' '))
      continue;
    if (line[i] == QLatin1Char('/') || line.mid(i, 2) == QLatin1String("./")) {
      fileStart = i;
      break;
    }
  }
  QString location;
  QString message;
  int lineNumber = -1;
  int column = -1;
  int kind = 0;
  bool found = false;
  const int colon = line.indexOf(QLatin1Char(':'), fileStart);
  if (colon >= 0) {
    const QString file = line.mid(fileStart, colon - fileStart);
    int at = colon + 1;
    auto readNumber = [&](int &value) {
      int v = 0;
      while (at < line.size() && line[at].isDigit() && line[at].unicode() < 128) {
        v = v * 10 + (line[at].unicode() - '0');
        if (v > 100000000)
          v = 100000000;
        ++at;
      }
      value = v;
    };
    auto isDigitAt = [&](int i) {
      return i < line.size() && line[i].unicode() >= '0' && line[i].unicode() <= '9';
    };
    if (isDigitAt(at)) {
      readNumber(lineNumber);
      if (at < line.size() && line[at] == QLatin1Char(':') && isDigitAt(at + 1)) {
        ++at;
        readNumber(column);
      }
    }
    const QString path = inDirectory(file);
    if (!file.isEmpty() && QFileInfo(path).isFile())
      location = path;
    while (at < line.size() && (line[at] == QLatin1Char(':') || line[at] == QLatin1Char(',') ||
                                isDigitAt(at)))
      ++at;
    if (lineNumber > 0) {
      message = line.mid(at);
      kind = message.isEmpty() ? 0 : 4;
      found = true;
    }
  }
  QString keywordMessage;
  int keywordKind = 0;
  if (matchKeyword(line, keywordMessage, keywordKind)) {
    message = keywordMessage;
    kind = keywordKind;
    found = true;
  }
  fill(result, location, lineNumber, column, message, kind);
  return found ? 1 : 0;
}
