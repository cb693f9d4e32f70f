#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "ClangColumnMap.h"

// A libclang cursor by value: kind, extra word and three data words.  Only
// the kind is read outside libclang; a null cursor is all zero.  The
// generation tells which run of the index server made the cursor: a cursor
// of an earlier run means nothing to a restarted server.
struct ClangCursor
{
  uint32_t kind = 0;
  uint32_t xdata = 0;
  uint64_t data[3] = {0, 0, 0};
  unsigned generation = 0;

  bool isNull() const { return kind == 0 && xdata == 0 && !data[0] && !data[1] && !data[2]; }
};

// A translation unit of the bridge; 0 is none.
typedef uint64_t ClangTranslationUnit;

// A source range of a diagnostic: 1-based lines and columns, the end
// after the range's last character.
struct ClangRange
{
  int line = 0;
  int column = 0;
  int endLine = 0;
  int endColumn = 0;
};

struct ClangDiagnostic
{
  QString fileName;
  int line = 0;
  int column = 0;
  QString message;
  int severity = 0;
  // The ranges libclang gives the diagnostic in its own file (none through
  // the index server, whose records carry the location alone).
  QList<ClangRange> ranges;
};

struct ClangLocation
{
  QString fileName;
  int line = 0;
  int column = 0;
};

struct ClangDeclaration
{
  QString usr;
  QString displayName;
  QString fileName;
  int line = 0;
  int column = 0;
  bool isDefinition = false;
  int cursorKind = 0;
};

// The IDE's one road to libclang: in the IDE's own process (ClangDLL) or in
// the index server (ClangServer).  Lines and columns are 1-based; columns
// count characters of the editor's text.
class ClangInterface
{
public:
  virtual ~ClangInterface();

  virtual bool isBusy() = 0;
  virtual ClangTranslationUnit parse(ClangTranslationUnit unit, const QList<ClangUnsavedFile> &unsavedFiles,
                                     const QStringList &arguments, bool detailedPreprocessing,
                                     bool skipFunctionBodies) = 0;
  virtual int beginDiagnostics(ClangTranslationUnit unit) = 0;
  virtual const ClangDiagnostic *nextDiagnostic() = 0;
  virtual void disposeTranslationUnit(ClangTranslationUnit unit) = 0;
  virtual ClangCursor cursorAt(ClangTranslationUnit unit, const QString &fileName, int line, int column) = 0;
  virtual QString cursorLocation(const ClangCursor &cursor, int &line, int &column) = 0;
  virtual void startCompletion(ClangTranslationUnit unit, const QString &fileName, int line, int column,
                               const QList<ClangUnsavedFile> &unsavedFiles, const QString &prefix,
                               bool acceptAllWhenEmpty, bool includeMacros) = 0;
  virtual bool pollCompletion() = 0;
  virtual bool beginCompletionResults() = 0;
  virtual bool nextCompletionResult(QString &text, QString &markedText, QStringList &parameters,
                                    int &currentParameter, int &cursorKind) = 0;
  virtual bool findDefinition(ClangTranslationUnit unit, ClangCursor &cursor) = 0;
  virtual void findReferences(ClangTranslationUnit unit, const QByteArray &usr) = 0;
  virtual void findInclusions(ClangTranslationUnit unit) = 0;
  virtual const ClangLocation *nextLocation() = 0;
  virtual void findDeclarations(ClangTranslationUnit unit, bool definitionsOnly) = 0;
  virtual const ClangDeclaration *nextDeclaration() = 0;
  virtual void beginSkippedRanges(ClangTranslationUnit unit, const QString &fileName) = 0;
  virtual bool nextSkippedRange(int &firstLine, int &lastLine) = 0;
  virtual QString cursorText(ClangTranslationUnit unit, const ClangCursor &cursor) = 0;
  virtual int cursorKind(const ClangCursor &cursor) { return int(cursor.kind); }
  virtual ClangCursor referencedCursor(const ClangCursor &cursor) = 0;
  virtual QString cursorUSR(const ClangCursor &cursor) = 0;
  virtual QString cursorSpelling(const ClangCursor &cursor) = 0;
  virtual bool isNullCursor(const ClangCursor &cursor) = 0;
  virtual bool equalCursors(const ClangCursor &a, const ClangCursor &b) = 0;
  virtual ClangCursor cursorDefinition(const ClangCursor &cursor) = 0;
  virtual bool isCursorDefinition(const ClangCursor &cursor) { return cursor.kind >= 1 && cursor.kind <= 39; }

protected:
  ClangColumnMap columns;
};

// The bridge of the IDE and the choice made at start-up.
extern ClangInterface *clangBridge;
extern const char *const clangUnsupportedMessage;
bool isClangSupported();
// Use-server flag and the libclang path (empty: no bridge is ever made).
void setClangConfiguration(bool useServer, const QString &libclangPath);
// The libclang of this installation: $(LIBCLANG) when set, else
// llvm/bin/libclang.so beside the programs, else the system's libclang.
QString defaultLibclangPath();
// A new bridge, or null (no path configured, or the bridge can't be made);
// why it could not be made is left in the message when one is given.
ClangInterface *createClangBridge(QString *message = nullptr);
