#pragma once

#include "ClangInterface.h"

#include <QList>
#include <QString>

#include <set>

// The bridge that loads libclang into this process and calls it directly.
// The library is loaded at run time and its entry points resolved by name;
// a library that lacks one of them is unusable: usable() is false, problem()
// names the missing entry point, and every operation answers with an empty
// result instead of calling through a null pointer.
class ClangDLL : public ClangInterface
{
public:
  explicit ClangDLL(const QByteArray &libraryPath);
  ~ClangDLL() override;

  ClangDLL(const ClangDLL &) = delete;
  ClangDLL &operator=(const ClangDLL &) = delete;

  bool usable() const { return usable_; }
  const QString &problem() const { return problem_; }
  // The entry points the library lacks, in the order they are looked up.
  const QStringList &missingEntryPoints() const { return missing_; }
  // The bridge of this process that libclang's visitors reach.
  static ClangDLL *inProcessBridge();

  bool isBusy() override { return false; }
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
  bool pollCompletion() override { return false; }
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

  // Columns as libclang gives them (bytes of UTF-8), for the index server,
  // which hands them on to its client unchanged.
  void setByteColumns(bool on) { byteColumns = on; }
  // The completion filter: prefix (cut to 1,023 bytes), accept all when the
  // prefix is empty, include low-priority results.
  void setCompletionFilter(const QByteArray &prefix, bool acceptAllWhenEmpty, bool includeLowPriority);

  struct Entries;

private:
  friend struct ClangVisitors;
  void *known(ClangTranslationUnit unit) const;
  int mapColumn(const QString &file, int line, int column);
  void releaseCompletion();

  void *library = nullptr;
  Entries *e = nullptr;
  void *index = nullptr;
  bool usable_ = false;
  bool byteColumns = false;
  QString problem_;
  QStringList missing_;
  std::set<ClangTranslationUnit> units;

  QList<ClangDiagnostic> diagnostics;
  int diagnosticIndex = 0;
  QList<ClangLocation> locations;
  int locationIndex = 0;
  QList<ClangDeclaration> declarations;
  int declarationIndex = 0;
  QList<QPair<int, int>> skipped;
  int skippedIndex = 0;

  void *completion = nullptr;
  unsigned completionIndex = 0;
  QByteArray filterPrefix;
  bool filterAcceptAll = false;
  bool filterLowPriority = false;
};
