#include "IndexServer.h"

using namespace IndexBlock;

namespace {
QByteArray utf8(const QString &s)
{
  return s.toUtf8();
}
} // namespace

IndexServer::IndexServer(ClangDLL &bridge, unsigned char *block, int size)
    : bridge(bridge), block(block), end(block + size)
{
}

ClangCursor IndexServer::cursor(int offset) const
{
  ClangCursor c;
  c.kind = word(block, offset);
  c.xdata = word(block, offset + 4);
  for (int i = 0; i < 3; ++i)
    c.data[i] = handle(block, offset + 8 + 8 * i);
  return c;
}

void IndexServer::setCursor(int offset, const ClangCursor &c)
{
  setWord(block, offset, c.kind);
  setWord(block, offset + 4, c.xdata);
  for (int i = 0; i < 3; ++i)
    setHandle(block, offset + 8 + 8 * i, c.data[i]);
}

bool IndexServer::readUnsavedFiles(Reader &reader, uint32_t count, QList<ClangUnsavedFile> &files)
{
  // Each file takes at least its name's NUL and its length.
  if (count > uint32_t((end - reader.at()) / 5))
    return false;
  for (uint32_t i = 0; i < count && reader.ok(); ++i) {
    ClangUnsavedFile f;
    f.fileName = reader.string();
    f.contents = reader.bytes(reader.u32());
    files.append(f);
  }
  return reader.ok();
}

void IndexServer::refuse()
{
  setWord(block, countOffset, 0);
  setWord(block, value2Offset, 0);
  setWord(block, statusOffset, statusRefused);
  block[areaOffset] = 0;
}

void IndexServer::finish(Writer &writer, uint32_t count)
{
  setWord(block, countOffset, count);
  if (writer.overflow())
    setWord(block, statusOffset, statusTruncated);
}

bool IndexServer::serve()
{
  const uint32_t command = word(block, commandOffset);
  const ClangTranslationUnit unit = handle(block, unitOffset);
  Reader reader(block + areaOffset, end);
  Writer writer(block + areaOffset, end);
  auto putString = [&](const QByteArray &text) {
    writer.string(text);
    writer.commit();
    if (writer.overflow())
      setWord(block, statusOffset, statusTruncated);
  };
  if (command < ping)
    setWord(block, statusOffset, statusDone);

  switch (command) {
  case createIndex:
    setHandle(block, indexOffset, bridge.usable() ? 1 : 0);
    break;
  case disposeTranslationUnit:
    bridge.disposeTranslationUnit(unit);
    break;
  case disposeIndex:
  case disposeCodeCompleteResults:
    break;
  case getCursorUSR:
    putString(utf8(bridge.cursorUSR(cursor(cursorAOffset))));
    break;
  case getCursorSpelling:
    putString(utf8(bridge.cursorSpelling(cursor(cursorAOffset))));
    break;
  case getCursorDefinition:
    setCursor(cursorAOffset, bridge.cursorDefinition(cursor(cursorAOffset)));
    break;
  case getCursorReferenced:
    setCursor(cursorAOffset, bridge.referencedCursor(cursor(cursorAOffset)));
    break;
  case isCursorDefinition:
    setWord(block, countOffset, bridge.isCursorDefinition(cursor(cursorAOffset)));
    break;
  case cursorIsNull:
    setWord(block, countOffset, bridge.isNullCursor(cursor(cursorAOffset)));
    break;
  case equalCursors:
    setWord(block, countOffset, bridge.equalCursors(cursor(cursorAOffset), cursor(cursorBOffset)));
    break;
  case parseTranslationUnit: {
    const QByteArray source = reader.string();
    QList<ClangUnsavedFile> files;
    const uint32_t argumentCount = word(block, value3Offset);
    if (!readUnsavedFiles(reader, word(block, countOffset), files) ||
        argumentCount > uint32_t(end - reader.at())) {
      refuse();
      setHandle(block, unitOffset, 0);
      break;
    }
    QStringList arguments;
    for (uint32_t i = 0; i < argumentCount && reader.ok(); ++i)
      arguments << QString::fromUtf8(reader.string());
    if (!source.isEmpty())
      arguments << QString::fromUtf8(source);
    if (!reader.ok()) {
      refuse();
      setHandle(block, unitOffset, 0);
      break;
    }
    const uint32_t options = word(block, value2Offset);
    setHandle(block, unitOffset, bridge.parse(unit, files, arguments, options & 1, options & 64));
    break;
  }
  case sortedCodeCompleteAt: {
    const QByteArray file = reader.string();
    QList<ClangUnsavedFile> files;
    const bool filesOk = readUnsavedFiles(reader, word(block, countOffset), files);
    const QByteArray prefix = reader.string();
    if (!filesOk || !reader.ok()) {
      refuse();
      break;
    }
    const uint32_t flags = block[flagsOffset];
    bridge.startCompletion(unit, QString::fromUtf8(file), int(word(block, value2Offset)),
                           int(word(block, value3Offset)), files, QString::fromUtf8(prefix), flags & 1, flags & 2);
    uint32_t count = 0;
    QString text, marked;
    QStringList parameters;
    int current = -1, kind = 0;
    if (bridge.beginCompletionResults())
      while (bridge.nextCompletionResult(text, marked, parameters, current, kind)) {
        if (writer.overflow())
          continue;
        writer.u32(uint32_t(parameters.size()));
        writer.u32(current < 0 ? 0xffffffffu : uint32_t(current));
        writer.u32(uint32_t(kind));
        writer.string(utf8(text));
        writer.string(utf8(marked));
        for (const QString &p : parameters)
          writer.string(utf8(p));
        if (writer.commit())
          ++count;
      }
    finish(writer, count);
    setWord(block, value2Offset, writer.length());
    break;
  }
  case getCursors: {
    bridge.findDeclarations(unit, word(block, countOffset) != 0);
    uint32_t count = 0;
    while (const ClangDeclaration *d = bridge.nextDeclaration()) {
      writer.u32(uint32_t(d->line));
      writer.u32(uint32_t(d->column));
      writer.u32(d->isDefinition ? 1 : 0);
      writer.u32(uint32_t(d->cursorKind));
      writer.string(utf8(d->fileName));
      writer.string(utf8(d->usr));
      writer.string(utf8(d->displayName));
      if (!writer.commit())
        break;
      ++count;
    }
    finish(writer, count);
    break;
  }
  case getReferencedCursorSourceLocations:
  case getIncludeSourceLocations: {
    if (command == getReferencedCursorSourceLocations) {
      const QByteArray usr = reader.string();
      if (!reader.ok()) {
        refuse();
        break;
      }
      bridge.findReferences(unit, usr);
    } else {
      bridge.findInclusions(unit);
    }
    uint32_t count = 0;
    while (const ClangLocation *l = bridge.nextLocation()) {
      writer.u32(uint32_t(l->line));
      writer.u32(uint32_t(l->column));
      writer.string(utf8(l->fileName));
      if (!writer.commit())
        break;
      ++count;
    }
    finish(writer, count);
    break;
  }
  case findFunctionCursor: {
    ClangCursor c = cursor(cursorAOffset);
    setWord(block, countOffset, bridge.findDefinition(unit, c) ? 1 : 0);
    setCursor(cursorAOffset, c);
    break;
  }
  case getCursorLocation2: {
    int line = 0, column = 0;
    const QString file = bridge.cursorLocation(cursor(cursorAOffset), line, column);
    setWord(block, countOffset, uint32_t(line));
    setWord(block, value2Offset, uint32_t(column));
    putString(utf8(file));
    break;
  }
  case getCursorSourceLocation: {
    const QByteArray file = reader.string();
    if (!reader.ok()) {
      refuse();
      setCursor(cursorAOffset, ClangCursor());
      break;
    }
    setCursor(cursorAOffset, bridge.cursorAt(unit, QString::fromUtf8(file), int(word(block, countOffset)),
                                             int(word(block, value2Offset))));
    break;
  }
  case getSkippedRanges: {
    const QByteArray file = reader.string();
    if (!reader.ok()) {
      refuse();
      break;
    }
    bridge.beginSkippedRanges(unit, QString::fromUtf8(file));
    uint32_t count = 0;
    int first = 0, last = 0;
    while (bridge.nextSkippedRange(first, last)) {
      writer.u32(uint32_t(first));
      writer.u32(uint32_t(last));
      if (writer.commit())
        ++count;
    }
    finish(writer, count);
    break;
  }
  case getDeclarationText:
    putString(utf8(bridge.cursorText(unit, cursor(cursorAOffset))));
    break;
  case getDiagnostics: {
    bridge.beginDiagnostics(unit);
    uint32_t count = 0;
    while (const ClangDiagnostic *d = bridge.nextDiagnostic()) {
      writer.u32(uint32_t(d->severity));
      writer.u32(uint32_t(d->line));
      writer.u32(uint32_t(d->column));
      writer.string(utf8(d->fileName));
      writer.string(utf8(d->message));
      if (!writer.commit())
        break;
      ++count;
    }
    finish(writer, count);
    break;
  }
  case terminate:
    return false;
  default:
    // ping and unknown codes: nothing is read or written.
    break;
  }
  return true;
}
