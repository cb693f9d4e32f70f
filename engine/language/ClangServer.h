#pragma once

#include "ClangInterface.h"
#include "IndexBlock.h"
#include "Process.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <memory>

class SharedMemory;
class Semaphore;

// The bridge that keeps libclang out of the IDE: it starts the index server
// and forwards every operation to it through a shared block and two
// semaphores.  A server that does not answer within the time-out is killed
// and the channel reports it dead; the next call starts a new server (a few
// times in a row at most), so a crash or a hang inside libclang costs only
// the server.  Units and cursors of an earlier server are refused.  A call
// made while another one waits (from the events processed meanwhile) is
// refused and answered empty; the channel goes on.
class ClangServer : public ClangInterface, public Process
{
public:
  static const int defaultTimeout = 10000;
  static const int exitTimeout = 2000;
  static const int maximumRestarts = 3;

  // Starts installDirectory()/bin/index, or the given server program, with a
  // block of the given size.  Throws HException when the block or a
  // semaphore can't be made.
  explicit ClangServer(const QByteArray &libraryPath, const QString &serverProgram = QString(),
                       int blockSize = IndexBlock::blockSize);
  ~ClangServer() override;

  void setTimeout(int milliseconds) { timeout = milliseconds; }
  // True once a server failed to answer, until the next call starts a new one.
  bool isDead() const { return dead; }
  // The server's process id (0 when none runs) and how many were started.
  pid_t serverProcess() const { return running ? childId() : 0; }
  int serversStarted() const { return starts; }
  int refusedCalls() const { return refused; }
  // The status word of the last reply (IndexBlock::Status).
  uint32_t lastStatus() const;
  // The names of the block and of the call and return semaphores.
  const QByteArray &blockName() const { return names[0]; }
  const QByteArray &callSemaphoreName() const { return names[1]; }
  const QByteArray &returnSemaphoreName() const { return names[2]; }

  bool isBusy() override { return busy; }
  ClangTranslationUnit parse(ClangTranslationUnit unit, const QList<ClangUnsavedFile> &unsavedFiles,
                             const QStringList &arguments, bool detailedPreprocessing,
                             bool skipFunctionBodies) override;
  int beginDiagnostics(ClangTranslationUnit unit) override;
  const ClangDiagnostic *nextDiagnostic() override;
  void disposeTranslationUnit(ClangTranslationUnit unit) override;
  ClangCursor cursorAt(ClangTranslationUnit unit, const QString &fileName, int line, int column) override;
  QString cursorLocation(const ClangCursor &cursor, int &line, int &column) override;
  void startCompletion(ClangTranslationUnit unit, const QString &fileName, int line, int column,
                       const QList<ClangUnsavedFile> &unsavedFiles, const QString &prefix, bool acceptAllWhenEmpty,
                       bool includeMacros) override;
  bool pollCompletion() override;
  bool beginCompletionResults() override;
  bool nextCompletionResult(QString &text, QString &markedText, QStringList &parameters, int &currentParameter,
                            int &cursorKind) override;
  bool findDefinition(ClangTranslationUnit unit, ClangCursor &cursor) override;
  void findReferences(ClangTranslationUnit unit, const QByteArray &usr) override;
  void findInclusions(ClangTranslationUnit unit) override;
  const ClangLocation *nextLocation() override;
  void findDeclarations(ClangTranslationUnit unit, bool definitionsOnly) override;
  const ClangDeclaration *nextDeclaration() override;
  void beginSkippedRanges(ClangTranslationUnit unit, const QString &fileName) override;
  bool nextSkippedRange(int &firstLine, int &lastLine) override;
  QString cursorText(ClangTranslationUnit unit, const ClangCursor &cursor) override;
  ClangCursor referencedCursor(const ClangCursor &cursor) override;
  QString cursorUSR(const ClangCursor &cursor) override;
  QString cursorSpelling(const ClangCursor &cursor) override;
  bool isNullCursor(const ClangCursor &cursor) override;
  bool equalCursors(const ClangCursor &a, const ClangCursor &b) override;
  ClangCursor cursorDefinition(const ClangCursor &cursor) override;
  bool isCursorDefinition(const ClangCursor &cursor) override;

  void outputLine(int, const char *) override {}

private:
  void makeChannel();
  void dropChannel();
  bool startServer();
  void stopServer(bool politely);
  bool serverEnded();
  void markDead();
  // Makes the channel ready for a request: false (nothing to be sent) while
  // another call waits or when no server can be started.
  bool ready();
  bool call(uint32_t command);
  // The server's unit of a handle of this bridge; 0 for a handle of an
  // earlier server.
  uint64_t serverUnit(ClangTranslationUnit unit) const;
  ClangTranslationUnit clientUnit(uint64_t unit) const;
  bool current(const ClangCursor &cursor) const { return cursor.generation == generation; }
  void putCursor(int offset, const ClangCursor &cursor);
  ClangCursor takeCursor(int offset) const;
  void beginList();
  QString fileName(const QByteArray &utf8) const { return QString::fromUtf8(utf8); }
  unsigned char *data() const;
  const unsigned char *end() const;

  QByteArray library;
  QString program;
  int size;
  QByteArray names[3];
  std::unique_ptr<SharedMemory> block;
  std::unique_ptr<Semaphore> callSemaphore;
  std::unique_ptr<Semaphore> returnSemaphore;
  uint64_t indexHandle = 0;
  bool running = false;
  bool busy = false;
  bool dead = false;
  bool completing = false;
  unsigned generation = 1;
  int starts = 0;
  int restartsInRow = 0;
  int refused = 0;
  int timeout = defaultTimeout;
  QElapsedTimer completionTimer;

  // The list reply being read.
  const unsigned char *readPosition = nullptr;
  uint32_t itemCount = 0;
  uint32_t itemIndex = 0;
  ClangDiagnostic diagnostic;
  ClangLocation location;
  ClangDeclaration declaration;
  QByteArray completionRecords;
  uint32_t completionCount = 0;
  int completionPosition = 0;
};
