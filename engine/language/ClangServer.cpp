// Before any Qt header, which defines "forever".
#include "Semaphore.h"

#include "ClangServer.h"

#include "HException.h"
#include "HostPlatform.h"
#include "SharedMemory.h"

#include <QCoreApplication>

#include <csignal>
#include <cstring>
#include <sys/wait.h>

using namespace IndexBlock;

namespace {
const int generationShift = 48;
const uint64_t serverMask = (uint64_t(1) << generationShift) - 1;
} // namespace

ClangServer::ClangServer(const QByteArray &libraryPath, const QString &serverProgram, int blockSize)
    : library(libraryPath), program(serverProgram), size(blockSize)
{
  if (program.isEmpty())
    program = installDirectory() + QStringLiteral("/bin/index");
  const int pid = currentProcessId();
  names[0] = QStringLiteral("index_%1_shared_memory").arg(pid).toUtf8();
  names[1] = QStringLiteral("/index_%1_call_semaphore").arg(pid).toUtf8();
  names[2] = QStringLiteral("/index_%1_ret_semaphore").arg(pid).toUtf8();
  makeChannel();
  startServer();
}

ClangServer::~ClangServer()
{
  stopServer(true);
  dropChannel();
}

void ClangServer::makeChannel()
{
  block = std::make_unique<SharedMemory>();
  callSemaphore = std::make_unique<Semaphore>();
  returnSemaphore = std::make_unique<Semaphore>();
  if (!block->create(names[0].constData(), size)) {
    dropChannel();
    throw HException("Failed to create shared memory");
  }
  if (!callSemaphore->open(names[1].constData(), 0)) {
    dropChannel();
    throw HException("Failed to create call semaphore");
  }
  if (!returnSemaphore->open(names[2].constData(), 0)) {
    dropChannel();
    throw HException("Failed to create return semaphore");
  }
  // Posts left over from an earlier run of the same names.
  while (callSemaphore->wait(0)) {
  }
  while (returnSemaphore->wait(0)) {
  }
  setWord(data(), commandOffset, terminate);
}

void ClangServer::dropChannel()
{
  returnSemaphore.reset();
  callSemaphore.reset();
  block.reset();
}

unsigned char *ClangServer::data() const
{
  return block->data();
}

const unsigned char *ClangServer::end() const
{
  return block->data() + block->blockSize();
}

uint32_t ClangServer::lastStatus() const
{
  return block && block->data() ? word(data(), statusOffset) : 0;
}

bool ClangServer::startServer()
{
  QList<QByteArray> arguments = {program.toUtf8(), library, names[0], names[1], names[2],
                                 QByteArray::number(currentProcessId())};
  const QByteArray directory = installDirectory().toUtf8();
  run(arguments, false, directory.isEmpty() ? nullptr : directory.constData(), false, false);
  running = childId() > 0;
  ++starts;
  busy = dead = completing = false;
  indexHandle = 0;
  if (!running || !call(createIndex)) {
    markDead();
    return false;
  }
  indexHandle = handle(data(), indexOffset);
  return true;
}

bool ClangServer::serverEnded()
{
  if (!running)
    return true;
  int status = 0;
  if (poll(status))
    return false;
  running = false;
  return true;
}

void ClangServer::stopServer(bool politely)
{
  if (!running)
    return;
  if (politely && !dead && !busy) {
    setHandle(data(), indexOffset, indexHandle);
    timeout = qMin(timeout, int(exitTimeout));
    call(disposeIndex);
    if (!running)
      return;
  }
  // The terminate command reaches a live server also when the channel is
  // dead; a server that does not end within the time is killed.
  setWord(data(), commandOffset, terminate);
  callSemaphore->post();
  QElapsedTimer timer;
  timer.start();
  while (!serverEnded()) {
    if (timer.elapsed() >= exitTimeout) {
      ::kill(childId(), SIGKILL);
      wait();
      running = false;
      break;
    }
    sleepMilliseconds(5);
  }
}

void ClangServer::markDead()
{
  dead = true;
  busy = completing = false;
  if (running) {
    ::kill(childId(), SIGKILL);
    wait();
    running = false;
  }
}

bool ClangServer::ready()
{
  if (busy) {
    ++refused;
    return false;
  }
  if (!dead)
    return true;
  if (restartsInRow >= maximumRestarts)
    return false;
  ++restartsInRow;
  ++generation;
  dropChannel();
  try {
    makeChannel();
  } catch (const HException &) {
    dead = true;
    return false;
  }
  return startServer();
}

bool ClangServer::call(uint32_t command)
{
  setWord(data(), commandOffset, command);
  callSemaphore->post();
  busy = true;
  QElapsedTimer timer;
  timer.start();
  bool answered = false;
  while (timer.elapsed() < timeout) {
    if (returnSemaphore->wait(1)) {
      answered = true;
      break;
    }
    if (serverEnded())
      break;
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  busy = false;
  if (!answered || timer.elapsed() >= timeout) {
    markDead();
    return false;
  }
  setWord(data(), commandOffset, terminate);
  // A new server that answers only its first command is no recovery.
  if (command != createIndex)
    restartsInRow = 0;
  return true;
}

uint64_t ClangServer::serverUnit(ClangTranslationUnit unit) const
{
  if (!unit || (unit >> generationShift) != (generation & 0x7fff))
    return 0;
  return unit & serverMask;
}

ClangTranslationUnit ClangServer::clientUnit(uint64_t unit) const
{
  return unit ? (unit & serverMask) | (uint64_t(generation & 0x7fff) << generationShift) : 0;
}

void ClangServer::putCursor(int offset, const ClangCursor &c)
{
  setWord(data(), offset, c.kind);
  setWord(data(), offset + 4, c.xdata);
  for (int i = 0; i < 3; ++i)
    setHandle(data(), offset + 8 + 8 * i, c.data[i]);
}

ClangCursor ClangServer::takeCursor(int offset) const
{
  ClangCursor c;
  c.kind = word(data(), offset);
  c.xdata = word(data(), offset + 4);
  for (int i = 0; i < 3; ++i)
    c.data[i] = handle(data(), offset + 8 + 8 * i);
  c.generation = generation;
  return c;
}

void ClangServer::beginList()
{
  readPosition = data() + areaOffset;
  itemIndex = 0;
  itemCount = word(data(), countOffset);
}

namespace {
// Writes an unsaved file; false when it would pass the block's end.
void putUnsaved(Writer &writer, const ClangUnsavedFile &f)
{
  writer.string(f.fileName);
  writer.u32(uint32_t(f.contents.size()));
  writer.bytes(f.contents);
}
} // namespace

ClangTranslationUnit ClangServer::parse(ClangTranslationUnit unit, const QList<ClangUnsavedFile> &unsavedFiles,
                                        const QStringList &arguments, bool detailedPreprocessing,
                                        bool skipFunctionBodies)
{
  if (!ready())
    return 0;
  columns.setUnsavedFiles(unsavedFiles);
  unsigned char *b = data();
  Writer writer(b + areaOffset, end());
  writer.string(QByteArray());
  for (const ClangUnsavedFile &f : unsavedFiles)
    putUnsaved(writer, f);
  for (const QString &a : arguments)
    writer.string(a.toUtf8());
  if (!writer.commit())
    return 0; // the request does not fit the block
  setHandle(b, indexOffset, indexHandle);
  setHandle(b, unitOffset, serverUnit(unit));
  setWord(b, countOffset, uint32_t(unsavedFiles.size()));
  setWord(b, value2Offset, 8u | (detailedPreprocessing ? 1u : 0u) | (skipFunctionBodies ? 64u : 0u));
  setWord(b, value3Offset, uint32_t(arguments.size()));
  if (!call(parseTranslationUnit))
    return 0;
  return clientUnit(handle(data(), unitOffset));
}

int ClangServer::beginDiagnostics(ClangTranslationUnit unit)
{
  itemCount = itemIndex = 0;
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return 0;
  setHandle(data(), unitOffset, u);
  if (!call(getDiagnostics))
    return 0;
  beginList();
  return int(itemCount);
}

const ClangDiagnostic *ClangServer::nextDiagnostic()
{
  if (dead || busy || itemIndex >= itemCount)
    return nullptr;
  Reader r(readPosition, end());
  diagnostic.severity = int(r.u32());
  diagnostic.line = int(r.u32());
  const int column = int(r.u32());
  diagnostic.fileName = fileName(r.string());
  diagnostic.message = QString::fromUtf8(r.string());
  if (!r.ok()) {
    itemCount = itemIndex;
    return nullptr;
  }
  diagnostic.column = columns.toCharacterColumn(diagnostic.fileName, diagnostic.line, column);
  readPosition = r.at();
  ++itemIndex;
  return &diagnostic;
}

void ClangServer::disposeTranslationUnit(ClangTranslationUnit unit)
{
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return;
  setHandle(data(), unitOffset, u);
  call(IndexBlock::disposeTranslationUnit);
}

ClangCursor ClangServer::cursorAt(ClangTranslationUnit unit, const QString &file, int line, int column)
{
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return ClangCursor();
  Writer writer(data() + areaOffset, end());
  writer.string(file.toUtf8());
  writer.commit();
  setHandle(data(), unitOffset, u);
  setWord(data(), countOffset, uint32_t(line));
  setWord(data(), value2Offset, uint32_t(columns.toByteColumn(file, line, column)));
  if (!call(getCursorSourceLocation))
    return ClangCursor();
  return takeCursor(cursorAOffset);
}

QString ClangServer::cursorLocation(const ClangCursor &cursor, int &line, int &column)
{
  line = column = 0;
  if (!current(cursor) || !ready())
    return QString();
  putCursor(cursorAOffset, cursor);
  if (!call(getCursorLocation2))
    return QString();
  Reader r(data() + areaOffset, end());
  const QString file = fileName(r.string());
  line = int(word(data(), countOffset));
  column = columns.toCharacterColumn(file, line, int(word(data(), value2Offset)));
  return file;
}

void ClangServer::startCompletion(ClangTranslationUnit unit, const QString &file, int line, int column,
                                  const QList<ClangUnsavedFile> &unsavedFiles, const QString &prefix,
                                  bool acceptAllWhenEmpty, bool includeMacros)
{
  completionRecords.clear();
  completionCount = 0;
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return;
  columns.setUnsavedFiles(unsavedFiles);
  unsigned char *b = data();
  Writer writer(b + areaOffset, end());
  writer.string(file.toUtf8());
  for (const ClangUnsavedFile &f : unsavedFiles)
    putUnsaved(writer, f);
  writer.string(prefix.toUtf8().left(1023));
  if (!writer.commit())
    return;
  setHandle(b, unitOffset, u);
  setWord(b, countOffset, uint32_t(unsavedFiles.size()));
  setWord(b, value2Offset, uint32_t(line));
  setWord(b, value3Offset, uint32_t(columns.toByteColumn(file, line, column)));
  setWord(b, flagsOffset, (acceptAllWhenEmpty ? 1u : 0u) | (includeMacros ? 2u : 0u));
  setWord(b, commandOffset, sortedCodeCompleteAt);
  callSemaphore->post();
  busy = completing = true;
  completionTimer.start();
}

bool ClangServer::pollCompletion()
{
  if (!completing)
    return false;
  if (!returnSemaphore->wait(0)) {
    // A server that never answers, or one that died, does not keep the
    // bridge busy past the time-out.
    if (completionTimer.elapsed() >= timeout || serverEnded())
      markDead();
    return !dead;
  }
  completing = busy = false;
  restartsInRow = 0;
  const unsigned char *b = data();
  completionCount = word(b, countOffset);
  const uint32_t length = word(b, value2Offset);
  setWord(data(), commandOffset, terminate);
  if (length > uint32_t(end() - (b + areaOffset))) {
    completionCount = 0; // a reply that claims to pass the block's end
    return false;
  }
  if (length && completionCount)
    completionRecords = QByteArray(reinterpret_cast<const char *>(b + areaOffset), int(length));
  else
    completionCount = 0;
  return false;
}

bool ClangServer::beginCompletionResults()
{
  completionPosition = 0;
  itemIndex = 0;
  return !completionRecords.isEmpty() && completionCount != 0;
}

bool ClangServer::nextCompletionResult(QString &text, QString &markedText, QStringList &parameters,
                                       int &currentParameter, int &cursorKind)
{
  const auto *start = reinterpret_cast<const unsigned char *>(completionRecords.constData());
  const unsigned char *stop = start + completionRecords.size();
  if (itemIndex < completionCount && !completionRecords.isEmpty()) {
    Reader r(start + completionPosition, stop);
    const uint32_t n = r.u32();
    const uint32_t index = r.u32();
    const uint32_t kind = r.u32();
    const QByteArray t = r.string();
    const QByteArray m = r.string();
    QStringList p;
    for (uint32_t i = 0; i < n && r.ok(); ++i)
      p << QString::fromUtf8(r.string());
    if (r.ok()) {
      text = QString::fromUtf8(t);
      markedText = QString::fromUtf8(m);
      parameters = p;
      currentParameter = index == 0xffffffffu ? -1 : int(index);
      cursorKind = int(kind);
      completionPosition = int(r.at() - start);
      ++itemIndex;
      return true;
    }
  }
  completionRecords.clear();
  completionCount = 0;
  return false;
}

bool ClangServer::findDefinition(ClangTranslationUnit unit, ClangCursor &cursor)
{
  const uint64_t u = serverUnit(unit);
  if (!u || !current(cursor) || !ready())
    return false;
  setHandle(data(), unitOffset, u);
  putCursor(cursorAOffset, cursor);
  if (!call(findFunctionCursor))
    return false;
  cursor = takeCursor(cursorAOffset);
  return word(data(), countOffset) != 0;
}

void ClangServer::findReferences(ClangTranslationUnit unit, const QByteArray &usr)
{
  itemCount = itemIndex = 0;
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return;
  Writer writer(data() + areaOffset, end());
  writer.string(usr);
  if (!writer.commit())
    return;
  setHandle(data(), unitOffset, u);
  if (call(getReferencedCursorSourceLocations))
    beginList();
}

void ClangServer::findInclusions(ClangTranslationUnit unit)
{
  itemCount = itemIndex = 0;
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return;
  setHandle(data(), unitOffset, u);
  if (call(getIncludeSourceLocations))
    beginList();
}

const ClangLocation *ClangServer::nextLocation()
{
  if (dead || busy || itemIndex >= itemCount)
    return nullptr;
  Reader r(readPosition, end());
  location.line = int(r.u32());
  const int column = int(r.u32());
  location.fileName = fileName(r.string());
  if (!r.ok()) {
    itemCount = itemIndex;
    return nullptr;
  }
  location.column = columns.toCharacterColumn(location.fileName, location.line, column);
  readPosition = r.at();
  ++itemIndex;
  return &location;
}

void ClangServer::findDeclarations(ClangTranslationUnit unit, bool definitionsOnly)
{
  itemCount = itemIndex = 0;
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return;
  setHandle(data(), unitOffset, u);
  setWord(data(), countOffset, definitionsOnly ? 1 : 0);
  if (call(getCursors))
    beginList();
}

const ClangDeclaration *ClangServer::nextDeclaration()
{
  if (dead || busy || itemIndex >= itemCount)
    return nullptr;
  Reader r(readPosition, end());
  declaration.line = int(r.u32());
  const int column = int(r.u32());
  declaration.isDefinition = r.u32() != 0;
  declaration.cursorKind = int(r.u32());
  declaration.fileName = fileName(r.string());
  declaration.usr = QString::fromUtf8(r.string());
  declaration.displayName = QString::fromUtf8(r.string());
  if (!r.ok()) {
    itemCount = itemIndex;
    return nullptr;
  }
  declaration.column = columns.toCharacterColumn(declaration.fileName, declaration.line, column);
  readPosition = r.at();
  ++itemIndex;
  return &declaration;
}

void ClangServer::beginSkippedRanges(ClangTranslationUnit unit, const QString &file)
{
  itemCount = itemIndex = 0;
  const uint64_t u = serverUnit(unit);
  if (!u || !ready())
    return;
  Writer writer(data() + areaOffset, end());
  writer.string(file.toUtf8());
  writer.commit();
  setHandle(data(), unitOffset, u);
  if (call(getSkippedRanges))
    beginList();
}

bool ClangServer::nextSkippedRange(int &firstLine, int &lastLine)
{
  if (dead || busy || itemIndex >= itemCount)
    return false;
  Reader r(readPosition, end());
  firstLine = int(r.u32());
  lastLine = int(r.u32());
  if (!r.ok()) {
    itemCount = itemIndex;
    return false;
  }
  readPosition = r.at();
  ++itemIndex;
  return true;
}

QString ClangServer::cursorText(ClangTranslationUnit unit, const ClangCursor &cursor)
{
  const uint64_t u = serverUnit(unit);
  if (!u || !current(cursor) || !ready())
    return QString();
  setHandle(data(), unitOffset, u);
  putCursor(cursorAOffset, cursor);
  if (!call(getDeclarationText))
    return QString();
  Reader r(data() + areaOffset, end());
  return QString::fromUtf8(r.string());
}

ClangCursor ClangServer::referencedCursor(const ClangCursor &cursor)
{
  if (!current(cursor) || !ready())
    return ClangCursor();
  putCursor(cursorAOffset, cursor);
  return call(getCursorReferenced) ? takeCursor(cursorAOffset) : ClangCursor();
}

QString ClangServer::cursorUSR(const ClangCursor &cursor)
{
  if (!current(cursor) || !ready())
    return QString();
  putCursor(cursorAOffset, cursor);
  if (!call(getCursorUSR))
    return QString();
  Reader r(data() + areaOffset, end());
  return QString::fromUtf8(r.string());
}

QString ClangServer::cursorSpelling(const ClangCursor &cursor)
{
  if (!current(cursor) || !ready())
    return QString();
  putCursor(cursorAOffset, cursor);
  if (!call(getCursorSpelling))
    return QString();
  Reader r(data() + areaOffset, end());
  return QString::fromUtf8(r.string());
}

bool ClangServer::isNullCursor(const ClangCursor &cursor)
{
  if (cursor.isNull())
    return true;
  if (!current(cursor) || !ready())
    return true;
  putCursor(cursorAOffset, cursor);
  return call(cursorIsNull) && word(data(), countOffset) != 0;
}

bool ClangServer::equalCursors(const ClangCursor &a, const ClangCursor &b)
{
  if (!current(a) || !current(b) || !ready())
    return false;
  putCursor(cursorAOffset, a);
  putCursor(cursorBOffset, b);
  return call(IndexBlock::equalCursors) && word(data(), countOffset) != 0;
}

ClangCursor ClangServer::cursorDefinition(const ClangCursor &cursor)
{
  if (!current(cursor) || !ready())
    return ClangCursor();
  putCursor(cursorAOffset, cursor);
  return call(getCursorDefinition) ? takeCursor(cursorAOffset) : ClangCursor();
}

bool ClangServer::isCursorDefinition(const ClangCursor &cursor)
{
  if (!current(cursor) || !ready())
    return false;
  putCursor(cursorAOffset, cursor);
  return call(IndexBlock::isCursorDefinition) && word(data(), countOffset) != 0;
}
