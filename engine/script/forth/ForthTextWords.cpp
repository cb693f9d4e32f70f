// Parsing, strings, output, files, exceptions, locals and floating point.
#include "ForthWordSupport.h"
#include "PelliskMessageInterface.h"
#include "Source.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
char popDelimiter(ForthInterpreter &f)
{
  return char(f.popInteger() & 0xff);
}

// Opens a file the way the file words ask for: reading only; writing only
// or reading and writing without emptying an existing file; or creating
// (emptying) it.
ForthInterpreter::FileResult openForAccess(ForthInterpreter &f, const QString &path, qint64 fam, bool create)
{
  bool binary = fam & 1;
  bool write = fam & 4;
  bool read = !write || (fam & 2);
  if (create) {
    const char *mode = read && write ? (binary ? "w+b" : "w+") : (binary ? "wb" : "w");
    return f.openFile(path, mode);
  }
  if (!write)
    return f.openFile(path, binary ? "rb" : "r");
  if (read)
    return f.openFile(path, binary ? "r+b" : "r+");
  return f.openFile(path, binary ? "wb-keep" : "w-keep");
}

FileSource *openEntry(ForthInterpreter &f, qint64 id)
{
  if (id < 0 || id >= f.openFiles.size())
    return nullptr;
  return f.openFiles[int(id)];
}

void include(ForthInterpreter &f, const QString &path)
{
  ForthInterpreter::FileResult r = f.openFile(path, "r");
  if (r.ior != 0)
    throw ForthException(-1, QStringLiteral("i/o error %1").arg(r.ior));
  f.includeFile(r.id);
}

void declareLocals(ForthInterpreter &f, bool compileStores)
{
  f.requireOpenDefinition();
  for (;;) {
    QString name = f.parseWord(' ', false, false);
    if (name.isEmpty() || name == QLatin1String("|"))
      break;
    PLocalChild *local = f.defineLocal(name);
    if (compileStores)
      f.compile(new PCall(local->storeMethod()));
  }
}
} // namespace

FORTH_WORD(PWord)
{
  char c = popDelimiter(f);
  f.push(ForthCell(f.parseWord(c, false, false)));
}
FORTH_WORD(PParse)
{
  char c = popDelimiter(f);
  f.push(ForthCell(f.parseTo(c)));
}
FORTH_WORD(PChar)
{
  QString w = f.parseWord(' ', false, true);
  f.pushInteger(w.isEmpty() ? 0 : w.at(0).unicode());
}
FORTH_WORD(PBracketChar)
{
  f.requireCompiling();
  QString w = f.parseWord(' ', false, true);
  f.compile(new PLiteralChild(ForthCell::fromInteger(w.isEmpty() ? 0 : w.at(0).unicode())));
}
FORTH_WORD(PSQuote)
{
  QString text = f.parseTo('"');
  if (f.state == 0) {
    f.push(ForthCell(text));
    return;
  }
  f.requireOpenDefinition();
  f.compile(new PLiteralChild(ForthCell(text)));
}
FORTH_WORD(PCount)
{
  QString s = f.popString();
  f.push(ForthCell(s));
  f.pushInteger(s.size());
}
FORTH_WORD(PToNumber)
{
  QString s = f.popString();
  quint64 value = 0;
  int i = 0;
  for (; i < s.size(); i++) {
    int c = s.at(i).unicode() & 0xff;
    if (c < '0' || c > '9')
      break;
    value = value * 10 + quint64(c - '0');
  }
  f.pushInteger(qint64(value));
  f.push(ForthCell(s.mid(i)));
}
FORTH_WORD(PCommaComma)
{
  ForthCell b = f.dataStack.pop();
  ForthCell a = f.dataStack.pop();
  QString text = a.text();
  text += b.text();
  f.checkString(text);
  f.push(ForthCell(text));
}
FORTH_WORD(PStringArg)
{
  ForthCell x = f.dataStack.pop();
  QString s = f.popString();
  QString text = s.arg(x.text());
  f.checkString(text);
  f.push(ForthCell(text));
}
FORTH_WORD(PHTMLEscape)
{
  QString s = f.popString();
  QString out;
  for (QChar c : s) {
    if (c.isLetterOrNumber()) {
      out += c;
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%%%02x", unsigned(c.unicode()));
      out += QString::fromLatin1(buffer);
    }
  }
  f.checkString(out);
  f.push(ForthCell(out));
}
FORTH_WORD(PSourceId)
{
  f.pushInteger(f.sourceId);
}
FORTH_WORD(PRefill)
{
  f.pushInteger(f.refillSource() ? 1 : 0);
}
FORTH_WORD(PSaveInput)
{
  throw ForthException(-267);
}
FORTH_WORD(PRestoreInput)
{
  throw ForthException(-267);
}
FORTH_WORD(PQuery)
{
  throw ForthException(-30);
}
FORTH_WORD(PConvert)
{
  throw ForthException(-30);
}
FORTH_WORD(PDot)
{
  f.output(f.dataStack.pop().text() + QLatin1Char(' '));
}
FORTH_WORD(PDotR)
{
  f.dataStack.pop();
  f.output(f.dataStack.pop().text());
}
FORTH_WORD(PDotQuote)
{
  f.requireCompiling();
  QString text = f.parseTo('"');
  f.compile(new PLiteralChild(ForthCell(text)));
  f.compile(newDotElement());
}
FORTH_WORD(PDotParen)
{
  QString text = f.parseTo(')');
  if (f.messages)
    f.messages->printError(text);
}
FORTH_WORD(PEmit)
{
  qint64 n = f.popInteger();
  f.output(QString(QChar(ushort(n & 0xff))));
}
FORTH_WORD(PSpace)
{
  f.output(QStringLiteral(" "));
}
FORTH_WORD(PSpaces)
{
  qint64 n = qBound<qint64>(qint64(0), f.popInteger(), qint64(500));
  f.push(ForthCell(QString(int(n), QLatin1Char(' '))));
}
FORTH_WORD(PCR)
{
  f.push(ForthCell(QStringLiteral("\n")));
}

FORTH_WORD(FRO)
{
  f.pushInteger(2);
}
FORTH_WORD(FWO)
{
  f.pushInteger(4);
}
FORTH_WORD(FRW)
{
  f.pushInteger(6);
}
FORTH_WORD(FBin)
{
  f.push(ForthCell::bitOr(f.dataStack.pop(), ForthCell::fromInteger(1)));
}

namespace {
void openWord(ForthInterpreter &f, bool create)
{
  qint64 fam = f.popInteger();
  QString name = f.popString();
  if (fam < 0 || fam > 7) {
    f.pushInteger(0);
    f.pushInteger(-1);
    return;
  }
  ForthInterpreter::FileResult r = openForAccess(f, name, fam, create);
  f.pushInteger(r.id);
  f.pushInteger(r.ior);
}
} // namespace

FORTH_WORD(FCreateFile)
{
  openWord(f, true);
}
FORTH_WORD(FOpenFile)
{
  openWord(f, false);
}
FORTH_WORD(FCloseFile)
{
  FileSource *s = openEntry(f, f.popInteger());
  if (!s || !s->stream) {
    f.pushInteger(-1);
    return;
  }
  errno = 0;
  int rc = std::fclose(s->stream);
  s->stream = nullptr;
  f.pushInteger(rc == 0 ? 0 : (errno ? errno : -1));
}
FORTH_WORD(FDeleteFile)
{
  QString name = f.popString();
  errno = 0;
  int rc = std::remove(QFile::encodeName(name).constData());
  f.pushInteger(rc == 0 ? 0 : (errno ? errno : -1));
}
FORTH_WORD(FFilePosition)
{
  FileSource *s = openEntry(f, f.popInteger());
  if (!s || !s->stream) {
    f.pushInteger(0);
    f.pushInteger(-1);
    return;
  }
  errno = 0;
  long pos = std::ftell(s->stream);
  if (pos < 0) {
    f.pushInteger(0);
    f.pushInteger(errno ? errno : -1);
    return;
  }
  f.pushInteger(qint32(pos));
  f.pushInteger(0);
}
FORTH_WORD(FRepositionFile)
{
  f.popInteger();
}
FORTH_WORD(FNothing) {}
FORTH_WORD(FIncludeFile)
{
  FileSource *s = openEntry(f, f.popInteger());
  if (!s || !s->stream)
    return;
  f.includeFile(f.openFiles.indexOf(s));
}
FORTH_WORD(FIncluded)
{
  include(f, f.popString());
}
FORTH_WORD(FInclude)
{
  // The name is opened as written.
  QString name = f.parseWord(' ', false, true);
  include(f, name);
}

FORTH_WORD(PCatch)
{
  int d = f.dataStack.depth();
  int r = f.returnStack.depth();
  pcode *savedIp = f.ip;
  size_t loops = f.loopStack.size();
  pcode *xt = f.dataStack.pop().asCode();
  try {
    f.runCode(xt);
  } catch (const ForthException &e) {
    f.dataStack.setDepth(d - 1);
    f.returnStack.setDepth(r);
    f.ip = savedIp;
    if (f.loopStack.size() > loops)
      f.loopStack.resize(loops);
    f.pushInteger(e.code);
    return;
  }
  f.pushInteger(0);
}
FORTH_WORD(PThrow)
{
  qint64 n = f.popInteger();
  if (n == 0)
    return;
  throw ForthException(int(qBound<qint64>(qint64(INT_MIN), n, qint64(INT_MAX))));
}
FORTH_WORD(PAbort)
{
  throw ForthException(-1);
}

FORTH_WORD(PParenLocalParen)
{
  if (!f.currentDefinition)
    throw ForthException(-256);
  QString name = f.popString().toUpper();
  PLocalChild *local = f.defineLocal(name);
  f.compile(new PCall(local->storeMethod()));
}
FORTH_WORD(PLocalsBar)
{
  declareLocals(f, true);
}
FORTH_WORD(PTempsBar)
{
  declareLocals(f, false);
}

#define FLOAT_WORD(Class, function)                                                                                    \
  FORTH_WORD(Class)                                                                                                    \
  {                                                                                                                    \
    double r = f.dataStack.pop().asFloat();                                                                            \
    f.push(ForthCell(double(function(r))));                                                                            \
  }
FLOAT_WORD(PFloor, std::floor)
FLOAT_WORD(PFSin, std::sin)
FLOAT_WORD(PFCos, std::cos)
FLOAT_WORD(PFTan, std::tan)

pcode *newDotElement()
{
  return new PDot;
}

const ForthWordFactory forthTextFactories[] = {
  FORTH_FACTORY("WORD", PWord),
  FORTH_FACTORY("PARSE", PParse),
  FORTH_FACTORY("CHAR", PChar),
  FORTH_FACTORY("[CHAR]", PBracketChar),
  FORTH_FACTORY("S\"", PSQuote),
  FORTH_FACTORY("COUNT", PCount),
  FORTH_FACTORY(">NUMBER", PToNumber),
  FORTH_FACTORY(",,", PCommaComma),
  FORTH_FACTORY("STRING-ARG", PStringArg),
  FORTH_FACTORY("HTML-ESCAPE", PHTMLEscape),
  FORTH_FACTORY("SOURCE-ID", PSourceId),
  FORTH_FACTORY("REFILL", PRefill),
  FORTH_FACTORY("SAVE-INPUT", PSaveInput),
  FORTH_FACTORY("RESTORE-INPUT", PRestoreInput),
  FORTH_FACTORY("QUERY", PQuery),
  FORTH_FACTORY("CONVERT", PConvert),
  FORTH_FACTORY(".", PDot),
  FORTH_FACTORY(".R", PDotR),
  FORTH_FACTORY(".\"", PDotQuote),
  FORTH_FACTORY(".(", PDotParen),
  FORTH_FACTORY("EMIT", PEmit),
  FORTH_FACTORY("SPACE", PSpace),
  FORTH_FACTORY("SPACES", PSpaces),
  FORTH_FACTORY("CR", PCR),
  FORTH_FACTORY("R/O", FRO),
  FORTH_FACTORY("W/O", FWO),
  FORTH_FACTORY("R/W", FRW),
  FORTH_FACTORY("BIN", FBin),
  FORTH_FACTORY("CREATE-FILE", FCreateFile),
  FORTH_FACTORY("OPEN-FILE", FOpenFile),
  FORTH_FACTORY("CLOSE-FILE", FCloseFile),
  FORTH_FACTORY("DELETE-FILE", FDeleteFile),
  FORTH_FACTORY("FILE-POSITION", FFilePosition),
  FORTH_FACTORY("REPOSITION-FILE", FRepositionFile),
  FORTH_FACTORY("READ-FILE", FNothing),
  FORTH_FACTORY("READ-LINE", FNothing),
  FORTH_FACTORY("WRITE-FILE", FNothing),
  FORTH_FACTORY("WRITE-LINE", FNothing),
  FORTH_FACTORY("RESIZE-FILE", FNothing),
  FORTH_FACTORY("INCLUDE-FILE", FIncludeFile),
  FORTH_FACTORY("INCLUDED", FIncluded),
  FORTH_FACTORY("INCLUDE", FInclude),
  FORTH_FACTORY("CATCH", PCatch),
  FORTH_FACTORY("THROW", PThrow),
  FORTH_FACTORY("ABORT", PAbort),
  FORTH_FACTORY("(LOCAL)", PParenLocalParen),
  FORTH_FACTORY("(TEMP)", PParenLocalParen),
  FORTH_FACTORY("LOCALS|", PLocalsBar),
  FORTH_FACTORY("TEMPS|", PTempsBar),
  FORTH_FACTORY("FLOOR", PFloor),
  FORTH_FACTORY("FSIN", PFSin),
  FORTH_FACTORY("FCOS", PFCos),
  FORTH_FACTORY("FTAN", PFTan),
  {nullptr, nullptr},
};
