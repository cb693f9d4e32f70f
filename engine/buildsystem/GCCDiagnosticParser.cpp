#include "GCCDiagnosticParser.h"

#include "Bookmark.h"

#include <QFileInfo>

namespace {

bool isDigitAt(const QString &text, int i)
{
  return i >= 0 && i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9';
}

int readNumber(const QString &text, int &at)
{
  qint64 value = 0;
  while (isDigitAt(text, at)) {
    value = qMin<qint64>(value * 10 + (text[at].unicode() - '0'), 100000000);
    ++at;
  }
  return int(value);
}

bool isIarCompiler(const QString &program)
{
  return program == QLatin1String("iccarm") || program == QLatin1String("iasmarm");
}

// A file name whose last component is the linker's.
bool namesLinker(const QString &file)
{
  return QFileInfo(file).fileName() == QLatin1String("ld");
}

} // namespace

bool GCCDiagnosticParser::isLinker() const
{
  return program == QLatin1String("ld");
}

bool GCCDiagnosticParser::isNoise(const QString &line)
{
  if (isIarCompiler(program) || program == QLatin1String("ilinkarm"))
    return line.contains(QLatin1String("IAR Assembler")) ||
           line.contains(QLatin1String("IAR ANSI C/C++")) ||
           line.contains(QLatin1String("IAR ELF Linker")) ||
           line.contains(QLatin1String("IAR Systems"));
  // The GNU linker names the function of an undefined reference on a line
  // of its own ("x.o: in function `f':"), like the compiler's scope lines.
  return line.contains(QLatin1String(": In function '")) ||
         line.contains(QLatin1String(": In member function '")) ||
         line.contains(QLatin1String(": At top level:")) ||
         line.contains(QLatin1String(": in function `"));
}

bool GCCDiagnosticParser::scanPosition(const QString &text, Position &position)
{
  position = Position();
  int start = -1;
  for (int i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i - 1] != QLatin1Char(' '))
      continue;
    if (text[i] == QLatin1Char('/') || text.mid(i, 2) == QLatin1String("./") ||
        text.mid(i, 2) == QLatin1String("..")) {
      start = i;
      break;
    }
  }
  if (start < 0)
    return false;
  const int colon = text.indexOf(QLatin1Char(':'), start + 1);
  if (colon < 0)
    return false;
  position.file = text.mid(start, colon - start);
  int at = colon + 1;
  if (isDigitAt(text, at)) {
    position.line = readNumber(text, at);
    if (at < text.size() && text[at] == QLatin1Char(':') && isDigitAt(text, at + 1)) {
      ++at;
      position.column = readNumber(text, at);
    }
  }
  position.end = at;
  return true;
}

bool GCCDiagnosticParser::existingPosition(const QString &text, Position &position) const
{
  if (scanPosition(text, position) && QFileInfo(inDirectory(position.file)).isFile()) {
    position.file = inDirectory(position.file);
    return true;
  }
  if (!directory.isEmpty() && scanPosition(directory + QLatin1Char('/') + text, position) &&
      QFileInfo(position.file).isFile())
    return true;
  return false;
}

int GCCDiagnosticParser::parseIar(const QString &line, Bookmark &result)
{
  int kind = 4;
  int at = line.indexOf(QLatin1String("Error["));
  if (at < 0) {
    at = line.indexOf(QLatin1String("Warning["));
    kind = 3;
  }
  if (at < 0) {
    at = line.indexOf(QLatin1String("Fatal error["));
    kind = 4;
  }
  if (at < 0)
    return 0;
  const int comma = line.indexOf(QLatin1Char(','));
  if (comma < 0 || comma >= at)
    return 0;
  QString file = line.left(comma);
  file.remove(QLatin1Char('"'));
  // The number between the comma and the keyword, less the character just
  // before the keyword.
  const QString number = line.mid(comma + 1, qMax(0, at - comma - 2)).trimmed();
  bool ok = false;
  int lineNumber = number.toInt(&ok);
  if (!ok)
    lineNumber = 0;
  fill(result, file, lineNumber, 0, line.mid(at), kind);
  return 1;
}

int GCCDiagnosticParser::parse(const QString &line, Bookmark &result, bool fromStandardError)
{
  if (isIarCompiler(program))
    return parseIar(line, result);
  if (program == QLatin1String("ilinkarm")) {
    if (!line.contains(QLatin1String("Error[")))
      return 0;
    fill(result, QString(), 0, 0, line, 4);
    return 1;
  }

  QString location;
  QString message;
  int lineNumber = -1;
  int column = -1;
  int kind = 0;
  int found = 0;
  bool fromLinker = isLinker();

  Position position;
  bool positioned = scanPosition(line, position);
  QString scanned = line;
  if (!positioned && !directory.isEmpty()) {
    scanned = directory + QLatin1Char('/') + line;
    positioned = scanPosition(scanned, position);
  }
  if (positioned) {
    const QString path = inDirectory(position.file);
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The linker names itself at the start of its lines: no place to go to,
    // and its own forms below apply whichever driver ran it.
    if (namesLinker(position.file))
      fromLinker = true;
    if (info.isFile() && suffix != QLatin1String("o") && suffix != QLatin1String("elf") &&
        !(fromLinker && namesLinker(path)))
      location = path;
    lineNumber = position.line;
    column = position.column;
    int at = position.end;
    while (at < scanned.size() &&
           (scanned[at] == QLatin1Char(' ') || scanned[at] == QLatin1Char(':') ||
            scanned[at] == QLatin1Char(',') || isDigitAt(scanned, at)))
      ++at;
    message = scanned.mid(at);
    kind = (lineNumber >= 1 && !message.isEmpty()) ? 4 : 0;
    found = 1;
  }
  if (matchKeyword(line, message, kind))
    found = 1;
  // The linker's entry symbol is the project's gcc_entry_point property: a
  // start-up whose entry has another name (a CMSIS Reset_Handler) links only
  // once the property names it.
  const int entryAt = line.indexOf(QLatin1String("cannot find entry symbol "));
  if (entryAt >= 0 && (fromLinker || line.contains(QLatin1String("ld: ")))) {
    const int nameAt = entryAt + 25;
    int nameEnd = line.indexOf(QLatin1Char(';'), nameAt);
    if (nameEnd < 0)
      nameEnd = line.size();
    const QString entry = line.mid(nameAt, nameEnd - nameAt).trimmed();
    message = QStringLiteral("cannot find entry symbol ") + entry +
              QStringLiteral(": no symbol of the program has that name; set the project property "
                             "gcc_entry_point (Entry Point) to the start-up's entry symbol");
    kind = warningsAreErrors ? 4 : 3;
    found = 1;
  }
  if (kind == 0 && fromLinker) {
    if (line.endsWith(QLatin1String("first defined here"))) {
      const int colon = line.indexOf(QLatin1Char(':'));
      Position defined;
      if (colon >= 0 && existingPosition(line.mid(colon + 1), defined)) {
        location = defined.file;
        lineNumber = defined.line;
        column = defined.column;
        kind = 1;
        found = 1;
      }
    } else if (fromStandardError) {
      const int at = line.indexOf(QLatin1String("ld: "));
      message = at >= 0 ? line.mid(at + 4) : line;
      kind = 4;
      found = 1;
    }
  }
  if (kind == 0 && line.contains(QLatin1String("undefined reference to"))) {
    message = line;
    kind = 4;
    found = 1;
  }
  if (line.contains(QLatin1String("cannot open")) || line.contains(QLatin1String("is full"))) {
    message = line;
    kind = 4;
    found = 1;
  }
  if (kind == 0 && (line.startsWith(QLatin1String("in file included from "), Qt::CaseInsensitive) ||
                    line.startsWith(QLatin1String("                 from ")))) {
    Position included;
    if (existingPosition(line.mid(22), included)) {
      location = included.file;
      lineNumber = included.line;
      column = included.column;
      message.clear();
      kind = 1;
      found = 1;
    }
  }
  fill(result, location, lineNumber, column, message, kind);
  return found;
}
