#include "ClangDLL.h"

#include "HostPlatform.h"

#include <clang-c/Index.h>

#include <cstring>

// Every entry point the bridge calls, in the order they are looked up.
#define CLANG_ENTRY_POINTS(X)                                                                                          \
  X(clang_createIndex)                                                                                                 \
  X(clang_disposeIndex)                                                                                                \
  X(clang_disposeTranslationUnit)                                                                                      \
  X(clang_disposeCodeCompleteResults)                                                                                  \
  X(clang_disposeString)                                                                                               \
  X(clang_getCString)                                                                                                  \
  X(clang_parseTranslationUnit)                                                                                        \
  X(clang_reparseTranslationUnit)                                                                                      \
  X(clang_defaultReparseOptions)                                                                                       \
  X(clang_getCursor)                                                                                                   \
  X(clang_getCursorUSR)                                                                                                \
  X(clang_getCursorSpelling)                                                                                           \
  X(clang_getCursorKindSpelling)                                                                                       \
  X(clang_getCursorDisplayName)                                                                                        \
  X(clang_getCursorDefinition)                                                                                         \
  X(clang_getCursorReferenced)                                                                                         \
  X(clang_getCursorLocation)                                                                                           \
  X(clang_getCursorExtent)                                                                                             \
  X(clang_getNullCursor)                                                                                               \
  X(clang_Cursor_isNull)                                                                                               \
  X(clang_equalCursors)                                                                                                \
  X(clang_isCursorDefinition)                                                                                          \
  X(clang_hashCursor)                                                                                                  \
  X(clang_getTranslationUnitCursor)                                                                                    \
  X(clang_visitChildren)                                                                                               \
  X(clang_tokenize)                                                                                                    \
  X(clang_getTokenKind)                                                                                                \
  X(clang_getTokenSpelling)                                                                                            \
  X(clang_disposeTokens)                                                                                               \
  X(clang_getLocation)                                                                                                 \
  X(clang_getNullLocation)                                                                                             \
  X(clang_equalLocations)                                                                                              \
  X(clang_getSpellingLocation)                                                                                         \
  X(clang_getInstantiationLocation)                                                                                    \
  X(clang_getFile)                                                                                                     \
  X(clang_getFileName)                                                                                                 \
  X(clang_getRangeStart)                                                                                               \
  X(clang_getRangeEnd)                                                                                                 \
  X(clang_getSkippedRanges)                                                                                            \
  X(clang_disposeSourceRangeList)                                                                                      \
  X(clang_getNumDiagnostics)                                                                                           \
  X(clang_getDiagnostic)                                                                                               \
  X(clang_getDiagnosticSeverity)                                                                                       \
  X(clang_getDiagnosticLocation)                                                                                       \
  X(clang_getDiagnosticSpelling)                                                                                       \
  X(clang_getDiagnosticNumRanges)                                                                                      \
  X(clang_getDiagnosticRange)                                                                                          \
  X(clang_disposeDiagnostic)                                                                                           \
  X(clang_codeCompleteAt)                                                                                              \
  X(clang_defaultCodeCompleteOptions)                                                                                  \
  X(clang_sortCodeCompletionResults)                                                                                   \
  X(clang_codeCompleteGetNumDiagnostics)                                                                               \
  X(clang_codeCompleteGetDiagnostic)                                                                                   \
  X(clang_getNumCompletionChunks)                                                                                      \
  X(clang_getCompletionChunkKind)                                                                                      \
  X(clang_getCompletionChunkText)                                                                                      \
  X(clang_getCompletionAvailability)                                                                                   \
  X(clang_getCompletionPriority)                                                                                       \
  X(clang_findReferencesInFile)                                                                                        \
  X(clang_getCursorKind)

// Entry points the bridge can do without: a library that lacks one still
// serves everything else.
#define CLANG_OPTIONAL_ENTRY_POINTS(X)                                                                                 \
  X(clang_getChildDiagnostics)                                                                                         \
  X(clang_getNumDiagnosticsInSet)                                                                                      \
  X(clang_getDiagnosticInSet)

struct ClangDLL::Entries
{
#define CLANG_ENTRY_FIELD(name) decltype(&::name) name = nullptr;
  CLANG_ENTRY_POINTS(CLANG_ENTRY_FIELD)
  CLANG_OPTIONAL_ENTRY_POINTS(CLANG_ENTRY_FIELD)
#undef CLANG_ENTRY_FIELD
};

namespace {

ClangDLL *registeredBridge = nullptr;

CXCursor toCX(const ClangCursor &c)
{
  CXCursor x;
  x.kind = CXCursorKind(c.kind);
  x.xdata = int(c.xdata);
  for (int i = 0; i < 3; ++i)
    x.data[i] = reinterpret_cast<const void *>(uintptr_t(c.data[i]));
  return x;
}

ClangCursor fromCX(const CXCursor &x)
{
  ClangCursor c;
  c.kind = uint32_t(x.kind);
  c.xdata = uint32_t(x.xdata);
  for (int i = 0; i < 3; ++i)
    c.data[i] = uint64_t(reinterpret_cast<uintptr_t>(x.data[i]));
  return c;
}

bool isFunctionKind(int kind)
{
  return kind == CXCursor_FunctionDecl || kind == CXCursor_CXXMethod || kind == CXCursor_Constructor ||
         kind == CXCursor_Destructor || kind == CXCursor_ConversionFunction || kind == CXCursor_FunctionTemplate;
}

} // namespace

// The visitors reach the bridge through their client data.
struct ClangVisitors
{
  ClangDLL *bridge;
  ClangDLL::Entries *e;
  QByteArray usr;
  CXCursor *target = nullptr;

  QByteArray text(CXString s) const
  {
    QByteArray bytes;
    if (e->clang_getCString) {
      const char *c = e->clang_getCString(s);
      if (c)
        bytes = c;
    }
    if (e->clang_disposeString)
      e->clang_disposeString(s);
    return bytes;
  }

  QByteArray usrOf(CXCursor c) const { return e->clang_getCursorUSR ? text(e->clang_getCursorUSR(c)) : QByteArray(); }

  ClangLocation location(CXSourceLocation where) const
  {
    ClangLocation l;
    if (!e->clang_getSpellingLocation)
      return l;
    CXFile file = nullptr;
    unsigned line = 0, column = 0;
    e->clang_getSpellingLocation(where, &file, &line, &column, nullptr);
    if (file && e->clang_getFileName)
      l.fileName = QString::fromUtf8(text(e->clang_getFileName(file)));
    l.line = int(line);
    l.column = bridge->mapColumn(l.fileName, l.line, int(column));
    return l;
  }

  ClangLocation cursorLocation(CXCursor c) const
  {
    if (!e->clang_getCursorLocation)
      return ClangLocation();
    return location(e->clang_getCursorLocation(c));
  }

  bool isDefinition(CXCursor c) const { return e->clang_isCursorDefinition && e->clang_isCursorDefinition(c); }

  void recordDeclaration(CXCursor c)
  {
    ClangDeclaration d;
    ClangLocation l = cursorLocation(c);
    d.fileName = l.fileName;
    d.line = l.line;
    d.column = l.column;
    d.cursorKind = int(c.kind);
    d.isDefinition = isDefinition(c);
    d.usr = QString::fromUtf8(usrOf(c));
    if (e->clang_getCursorDisplayName)
      d.displayName = QString::fromUtf8(text(e->clang_getCursorDisplayName(c)));
    bridge->declarations.append(d);
  }

  static CXChildVisitResult allDeclarations(CXCursor c, CXCursor, CXClientData data)
  {
    auto *v = static_cast<ClangVisitors *>(data);
    switch (c.kind) {
    case CXCursor_ClassDecl:
      v->recordDeclaration(c);
      return CXChildVisit_Recurse;
    case CXCursor_FunctionDecl:
    case CXCursor_VarDecl:
    case CXCursor_TypedefDecl:
    case CXCursor_CXXMethod:
    case CXCursor_Constructor:
    case CXCursor_Destructor:
    case CXCursor_ConversionFunction:
    case CXCursor_FunctionTemplate:
      v->recordDeclaration(c);
      return CXChildVisit_Continue;
    default:
      return CXChildVisit_Recurse;
    }
  }

  static CXChildVisitResult functionDefinitions(CXCursor c, CXCursor, CXClientData data)
  {
    auto *v = static_cast<ClangVisitors *>(data);
    if (isFunctionKind(c.kind)) {
      if (v->isDefinition(c))
        v->recordDeclaration(c);
      return CXChildVisit_Continue;
    }
    if (c.kind == CXCursor_CompoundStmt)
      return CXChildVisit_Break;
    return CXChildVisit_Recurse;
  }

  // Inclusion directives are children of the translation unit itself: the
  // walk stays at the top level and never enters a declaration, so that every
  // directive is seen, also those after function bodies.
  static CXChildVisitResult inclusions(CXCursor c, CXCursor, CXClientData data)
  {
    auto *v = static_cast<ClangVisitors *>(data);
    if (c.kind == CXCursor_InclusionDirective)
      v->bridge->locations.append(v->cursorLocation(c));
    return CXChildVisit_Continue;
  }

  static CXChildVisitResult references(CXCursor c, CXCursor, CXClientData data)
  {
    auto *v = static_cast<ClangVisitors *>(data);
    const int k = c.kind;
    const bool wanted = (k >= 1 && k <= 50) || (k >= 100 && k <= 147 && k != CXCursor_CallExpr) ||
                        k == CXCursor_MacroDefinition || k == CXCursor_MacroExpansion;
    if (wanted) {
      CXCursor target = c;
      if (k != CXCursor_MacroDefinition && v->e->clang_getCursorReferenced)
        target = v->e->clang_getCursorReferenced(c);
      // An implicit conversion and the name it converts share one place:
      // the place is a reference once.
      if (v->usrOf(target) == v->usr) {
        const ClangLocation l = v->cursorLocation(c);
        QList<ClangLocation> &found = v->bridge->locations;
        if (found.isEmpty() || found.last().line != l.line || found.last().column != l.column ||
            found.last().fileName != l.fileName)
          found.append(l);
      }
    }
    return CXChildVisit_Recurse;
  }

  static CXChildVisitResult definition(CXCursor c, CXCursor, CXClientData data)
  {
    auto *v = static_cast<ClangVisitors *>(data);
    if (isFunctionKind(c.kind)) {
      if (v->isDefinition(c) && v->usrOf(c) == v->usr) {
        *v->target = c;
        return CXChildVisit_Break;
      }
      return CXChildVisit_Continue;
    }
    if (c.kind == CXCursor_CompoundStmt)
      return CXChildVisit_Break;
    return CXChildVisit_Recurse;
  }
};

ClangDLL::ClangDLL(const QByteArray &libraryPath) : e(new Entries)
{
  library = loadLibrary(libraryPath.constData());
  if (!library) {
    const char *why = libraryError();
    problem_ = QStringLiteral("can't load libclang %1: %2")
                   .arg(QString::fromUtf8(libraryPath), QString::fromUtf8(why ? why : "unknown error"));
  } else {
#define CLANG_ENTRY_RESOLVE(name)                                                                                      \
  e->name = reinterpret_cast<decltype(&::name)>(resolveSymbol(library, #name));                                        \
  if (!e->name)                                                                                                        \
    missing_ << QStringLiteral(#name);
    CLANG_ENTRY_POINTS(CLANG_ENTRY_RESOLVE)
#undef CLANG_ENTRY_RESOLVE
#define CLANG_OPTIONAL_RESOLVE(name) e->name = reinterpret_cast<decltype(&::name)>(resolveSymbol(library, #name));
    CLANG_OPTIONAL_ENTRY_POINTS(CLANG_OPTIONAL_RESOLVE)
#undef CLANG_OPTIONAL_RESOLVE
    if (!missing_.isEmpty())
      problem_ = QStringLiteral("libclang %1 is unusable: it lacks %2")
                     .arg(QString::fromUtf8(libraryPath), missing_.join(QStringLiteral(", ")));
  }
  usable_ = library && missing_.isEmpty();
  registeredBridge = this;
  if (e->clang_createIndex)
    index = e->clang_createIndex(0, 0);
}

ClangDLL::~ClangDLL()
{
  releaseCompletion();
  if (e->clang_disposeTranslationUnit)
    for (ClangTranslationUnit unit : units)
      e->clang_disposeTranslationUnit(reinterpret_cast<CXTranslationUnit>(uintptr_t(unit)));
  if (index && e->clang_disposeIndex)
    e->clang_disposeIndex(index);
  if (registeredBridge == this)
    registeredBridge = nullptr;
  delete e;
  unloadLibrary(library);
}

ClangDLL *ClangDLL::inProcessBridge()
{
  return registeredBridge;
}

void *ClangDLL::known(ClangTranslationUnit unit) const
{
  // A handle this bridge did not make (or already freed) is no unit at all.
  return units.count(unit) ? reinterpret_cast<void *>(uintptr_t(unit)) : nullptr;
}

int ClangDLL::mapColumn(const QString &file, int line, int column)
{
  return byteColumns ? column : columns.toCharacterColumn(file, line, column);
}

ClangTranslationUnit ClangDLL::parse(ClangTranslationUnit unit, const QList<ClangUnsavedFile> &unsavedFiles,
                                     const QStringList &arguments, bool detailedPreprocessing,
                                     bool skipFunctionBodies)
{
  columns.setUnsavedFiles(unsavedFiles);
  std::vector<CXUnsavedFile> unsaved;
  for (const ClangUnsavedFile &f : unsavedFiles)
    unsaved.push_back({f.fileName.constData(), f.contents.constData(), (unsigned long)f.contents.size()});
  CXTranslationUnit tu = static_cast<CXTranslationUnit>(known(unit));
  if (tu && e->clang_reparseTranslationUnit && e->clang_defaultReparseOptions) {
    if (e->clang_reparseTranslationUnit(tu, unsigned(unsaved.size()), unsaved.data(),
                                        e->clang_defaultReparseOptions(tu)) == 0)
      return unit;
  }
  if (tu) {
    disposeTranslationUnit(unit);
  }
  if (!usable_ || !index)
    return 0;
  QList<QByteArray> utf8;
  std::vector<const char *> argv;
  for (const QString &a : arguments)
    utf8 << a.toUtf8();
  for (const QByteArray &a : utf8)
    argv.push_back(a.constData());
  unsigned options = CXTranslationUnit_CacheCompletionResults;
  if (detailedPreprocessing)
    options |= CXTranslationUnit_DetailedPreprocessingRecord;
  if (skipFunctionBodies)
    options |= CXTranslationUnit_SkipFunctionBodies;
  tu = e->clang_parseTranslationUnit(index, nullptr, argv.data(), int(argv.size()), unsaved.data(),
                                     unsigned(unsaved.size()), options);
  if (!tu)
    return 0;
  const ClangTranslationUnit handle = uint64_t(reinterpret_cast<uintptr_t>(tu));
  units.insert(handle);
  return handle;
}

namespace {

// A diagnostic, then its notes ("previous definition is here", "declared
// here", ...) in the order libclang keeps them, each note followed by its own.
// Every diagnostic handed out is released; a set stays with its diagnostic.
void collectDiagnostic(ClangDLL::Entries *e, const ClangVisitors &v, CXDiagnostic d, QList<ClangDiagnostic> &into,
                       int depth)
{
  ClangDiagnostic r;
  ClangLocation l = v.location(e->clang_getDiagnosticLocation(d));
  r.fileName = l.fileName;
  r.line = l.line;
  r.column = l.column;
  r.message = QString::fromUtf8(v.text(e->clang_getDiagnosticSpelling(d)));
  r.severity = int(e->clang_getDiagnosticSeverity(d));
  if (e->clang_getDiagnosticNumRanges && e->clang_getDiagnosticRange && e->clang_getRangeStart && e->clang_getRangeEnd) {
    const unsigned n = e->clang_getDiagnosticNumRanges(d);
    for (unsigned i = 0; i < n && i < 16; ++i) {
      const CXSourceRange range = e->clang_getDiagnosticRange(d, i);
      const ClangLocation a = v.location(e->clang_getRangeStart(range));
      const ClangLocation b = v.location(e->clang_getRangeEnd(range));
      if (a.line > 0 && b.line > 0 && a.fileName == r.fileName && b.fileName == r.fileName)
        r.ranges.append({a.line, a.column, b.line, b.column});
    }
  }
  into.append(r);
  if (depth < 8 && e->clang_getChildDiagnostics && e->clang_getNumDiagnosticsInSet && e->clang_getDiagnosticInSet) {
    if (CXDiagnosticSet children = e->clang_getChildDiagnostics(d)) {
      const unsigned n = e->clang_getNumDiagnosticsInSet(children);
      for (unsigned i = 0; i < n; ++i)
        if (CXDiagnostic child = e->clang_getDiagnosticInSet(children, i))
          collectDiagnostic(e, v, child, into, depth + 1);
    }
  }
  e->clang_disposeDiagnostic(d);
}

} // namespace

int ClangDLL::beginDiagnostics(ClangTranslationUnit unit)
{
  diagnostics.clear();
  diagnosticIndex = 0;
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return 0;
  ClangVisitors v{this, e, {}};
  const unsigned n = e->clang_getNumDiagnostics(tu);
  for (unsigned i = 0; i < n; ++i)
    if (CXDiagnostic d = e->clang_getDiagnostic(tu, i))
      collectDiagnostic(e, v, d, diagnostics, 0);
  return int(diagnostics.size());
}

const ClangDiagnostic *ClangDLL::nextDiagnostic()
{
  return diagnosticIndex < diagnostics.size() ? &diagnostics[diagnosticIndex++] : nullptr;
}

void ClangDLL::disposeTranslationUnit(ClangTranslationUnit unit)
{
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu)
    return;
  units.erase(unit);
  if (e->clang_disposeTranslationUnit)
    e->clang_disposeTranslationUnit(tu);
}

ClangCursor ClangDLL::cursorAt(ClangTranslationUnit unit, const QString &fileName, int line, int column)
{
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return ClangCursor();
  CXFile file = e->clang_getFile(tu, fileName.toUtf8().constData());
  if (!file)
    return ClangCursor();
  const int byteColumn = byteColumns ? column : columns.toByteColumn(fileName, line, column);
  CXSourceLocation where = e->clang_getLocation(tu, file, unsigned(line), unsigned(byteColumn));
  return fromCX(e->clang_getCursor(tu, where));
}

QString ClangDLL::cursorLocation(const ClangCursor &cursor, int &line, int &column)
{
  line = column = 0;
  if (!usable_)
    return QString();
  ClangVisitors v{this, e, {}};
  ClangLocation l = v.cursorLocation(toCX(cursor));
  line = l.line;
  column = l.column;
  return l.fileName;
}

void ClangDLL::releaseCompletion()
{
  if (completion && e->clang_disposeCodeCompleteResults)
    e->clang_disposeCodeCompleteResults(static_cast<CXCodeCompleteResults *>(completion));
  completion = nullptr;
  completionIndex = 0;
}

void ClangDLL::setCompletionFilter(const QByteArray &prefix, bool acceptAllWhenEmpty, bool includeLowPriority)
{
  filterPrefix = prefix.left(1023);
  filterAcceptAll = acceptAllWhenEmpty;
  filterLowPriority = includeLowPriority;
}

void ClangDLL::startCompletion(ClangTranslationUnit unit, const QString &fileName, int line, int column,
                               const QList<ClangUnsavedFile> &unsavedFiles, const QString &prefix,
                               bool acceptAllWhenEmpty, bool includeMacros)
{
  releaseCompletion();
  setCompletionFilter(prefix.toUtf8(), acceptAllWhenEmpty, includeMacros);
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return;
  columns.setUnsavedFiles(unsavedFiles);
  std::vector<CXUnsavedFile> unsaved;
  for (const ClangUnsavedFile &f : unsavedFiles)
    unsaved.push_back({f.fileName.constData(), f.contents.constData(), (unsigned long)f.contents.size()});
  const int byteColumn = byteColumns ? column : columns.toByteColumn(fileName, line, column);
  CXCodeCompleteResults *results =
      e->clang_codeCompleteAt(tu, fileName.toUtf8().constData(), unsigned(line), unsigned(byteColumn),
                              unsaved.data(), unsigned(unsaved.size()), includeMacros ? CXCodeComplete_IncludeMacros : 0);
  if (results)
    e->clang_sortCodeCompletionResults(results->Results, results->NumResults);
  completion = results;
}

bool ClangDLL::beginCompletionResults()
{
  completionIndex = 0;
  auto *results = static_cast<CXCodeCompleteResults *>(completion);
  return results && results->NumResults != 0;
}

bool ClangDLL::nextCompletionResult(QString &text, QString &markedText, QStringList &parameters, int &currentParameter,
                                    int &cursorKind)
{
  auto *results = static_cast<CXCodeCompleteResults *>(completion);
  ClangVisitors v{this, e, {}};
  while (results && completionIndex < results->NumResults) {
    const CXCompletionResult &r = results->Results[completionIndex++];
    CXCompletionString s = r.CompletionString;
    const unsigned chunks = e->clang_getNumCompletionChunks(s);
    auto chunkText = [&](unsigned i) { return v.text(e->clang_getCompletionChunkText(s, i)); };
    // The filter.
    bool accept;
    if (filterPrefix.isEmpty() && filterAcceptAll) {
      accept = true;
    } else {
      const CXAvailabilityKind availability = e->clang_getCompletionAvailability(s);
      if (availability == CXAvailability_NotAvailable || availability == CXAvailability_NotAccessible)
        accept = false;
      else if (!filterLowPriority && e->clang_getCompletionPriority(s) > 69)
        accept = false;
      else {
        int typed = -1;
        for (unsigned i = 0; i < chunks && typed < 0; ++i)
          if (e->clang_getCompletionChunkKind(s, i) == CXCompletionChunk_TypedText)
            typed = int(i);
        if (typed < 0)
          accept = true;
        else if (filterPrefix.isEmpty())
          accept = false;
        else {
          const QByteArray t = chunkText(unsigned(typed));
          accept = t.size() >= filterPrefix.size() && qstrnicmp(t.constData(), filterPrefix.constData(),
                                                                  size_t(filterPrefix.size())) == 0;
        }
      }
    }
    if (!accept)
      continue;
    // The texts.
    text.clear();
    markedText.clear();
    parameters.clear();
    currentParameter = -1;
    bool hasCurrent = false;
    for (unsigned i = 0; i < chunks; ++i)
      hasCurrent |= e->clang_getCompletionChunkKind(s, i) == CXCompletionChunk_CurrentParameter;
    if (hasCurrent) {
      int remembered = -1;
      for (unsigned i = 0; i < chunks; ++i) {
        const CXCompletionChunkKind k = e->clang_getCompletionChunkKind(s, i);
        if (k == CXCompletionChunk_LeftParen || k == CXCompletionChunk_Comma)
          remembered = int(parameters.size()) + 1;
        if (k != CXCompletionChunk_ResultType)
          parameters << QString::fromUtf8(chunkText(i));
        if (k == CXCompletionChunk_CurrentParameter)
          currentParameter = remembered;
      }
    }
    for (unsigned i = 0; i < chunks; ++i) {
      const CXCompletionChunkKind k = e->clang_getCompletionChunkKind(s, i);
      switch (k) {
      case CXCompletionChunk_TypedText:
      case CXCompletionChunk_Text:
      case CXCompletionChunk_LeftParen:
      case CXCompletionChunk_RightParen:
      case CXCompletionChunk_HorizontalSpace: {
        const QString t = QString::fromUtf8(chunkText(i));
        text += t;
        markedText += t;
        break;
      }
      case CXCompletionChunk_Placeholder:
        markedText += QLatin1Char('|');
        break;
      default:
        break;
      }
    }
    cursorKind = int(r.CursorKind);
    return true;
  }
  releaseCompletion();
  return false;
}

bool ClangDLL::findDefinition(ClangTranslationUnit unit, ClangCursor &cursor)
{
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return false;
  ClangVisitors v{this, e, {}};
  CXCursor target = toCX(cursor);
  v.usr = v.usrOf(target);
  v.target = &target;
  const unsigned stopped =
      e->clang_visitChildren(e->clang_getTranslationUnitCursor(tu), &ClangVisitors::definition, &v);
  cursor = fromCX(target);
  return stopped != 0;
}

void ClangDLL::findReferences(ClangTranslationUnit unit, const QByteArray &usr)
{
  locations.clear();
  locationIndex = 0;
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return;
  ClangVisitors v{this, e, usr};
  e->clang_visitChildren(e->clang_getTranslationUnitCursor(tu), &ClangVisitors::references, &v);
}

void ClangDLL::findInclusions(ClangTranslationUnit unit)
{
  locations.clear();
  locationIndex = 0;
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return;
  ClangVisitors v{this, e, {}};
  e->clang_visitChildren(e->clang_getTranslationUnitCursor(tu), &ClangVisitors::inclusions, &v);
}

const ClangLocation *ClangDLL::nextLocation()
{
  return locationIndex < locations.size() ? &locations[locationIndex++] : nullptr;
}

void ClangDLL::findDeclarations(ClangTranslationUnit unit, bool definitionsOnly)
{
  declarations.clear();
  declarationIndex = 0;
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return;
  ClangVisitors v{this, e, {}};
  e->clang_visitChildren(e->clang_getTranslationUnitCursor(tu),
                         definitionsOnly ? &ClangVisitors::functionDefinitions : &ClangVisitors::allDeclarations, &v);
}

const ClangDeclaration *ClangDLL::nextDeclaration()
{
  return declarationIndex < declarations.size() ? &declarations[declarationIndex++] : nullptr;
}

void ClangDLL::beginSkippedRanges(ClangTranslationUnit unit, const QString &fileName)
{
  skipped.clear();
  skippedIndex = 0;
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return;
  CXFile file = e->clang_getFile(tu, fileName.toUtf8().constData());
  if (!file)
    return;
  CXSourceRangeList *list = e->clang_getSkippedRanges(tu, file);
  if (!list)
    return;
  ClangVisitors v{this, e, {}};
  for (unsigned i = 0; i < list->count; ++i)
    skipped.append({v.location(e->clang_getRangeStart(list->ranges[i])).line,
                    v.location(e->clang_getRangeEnd(list->ranges[i])).line});
  e->clang_disposeSourceRangeList(list);
}

bool ClangDLL::nextSkippedRange(int &firstLine, int &lastLine)
{
  if (skippedIndex >= skipped.size()) {
    skipped.clear();
    skippedIndex = 0;
    return false;
  }
  firstLine = skipped[skippedIndex].first;
  lastLine = skipped[skippedIndex].second;
  ++skippedIndex;
  return true;
}

QString ClangDLL::cursorText(ClangTranslationUnit unit, const ClangCursor &cursor)
{
  auto tu = static_cast<CXTranslationUnit>(known(unit));
  if (!tu || !usable_)
    return QString();
  CXCursor c = toCX(cursor);
  if (e->clang_isCursorDefinition(c))
    return QString();
  CXCursor referenced = e->clang_getCursorReferenced(c);
  if (e->clang_Cursor_isNull(referenced))
    return QString();
  QByteArray text;
  if (referenced.kind == CXCursor_MacroDefinition)
    text = "#define ";
  ClangVisitors v{this, e, {}};
  CXToken *tokens = nullptr;
  unsigned count = 0;
  e->clang_tokenize(tu, e->clang_getCursorExtent(referenced), &tokens, &count);
  for (unsigned i = 0; i < count; ++i) {
    if (e->clang_getTokenKind(tokens[i]) == CXToken_Comment)
      break;
    const QByteArray t = v.text(e->clang_getTokenSpelling(tu, tokens[i]));
    if (t == "#" || t == "{" || t == ";")
      break;
    text += t;
    text += ' ';
  }
  if (tokens)
    e->clang_disposeTokens(tu, tokens, count);
  return QString::fromUtf8(text);
}

ClangCursor ClangDLL::referencedCursor(const ClangCursor &cursor)
{
  return usable_ ? fromCX(e->clang_getCursorReferenced(toCX(cursor))) : ClangCursor();
}

QString ClangDLL::cursorUSR(const ClangCursor &cursor)
{
  if (!usable_)
    return QString();
  ClangVisitors v{this, e, {}};
  return QString::fromUtf8(v.usrOf(toCX(cursor)));
}

QString ClangDLL::cursorSpelling(const ClangCursor &cursor)
{
  if (!usable_)
    return QString();
  ClangVisitors v{this, e, {}};
  return QString::fromUtf8(v.text(e->clang_getCursorSpelling(toCX(cursor))));
}

bool ClangDLL::isNullCursor(const ClangCursor &cursor)
{
  return usable_ ? e->clang_Cursor_isNull(toCX(cursor)) != 0 : cursor.isNull();
}

bool ClangDLL::equalCursors(const ClangCursor &a, const ClangCursor &b)
{
  return usable_ && e->clang_equalCursors(toCX(a), toCX(b)) != 0;
}

ClangCursor ClangDLL::cursorDefinition(const ClangCursor &cursor)
{
  return usable_ ? fromCX(e->clang_getCursorDefinition(toCX(cursor))) : ClangCursor();
}

bool ClangDLL::isCursorDefinition(const ClangCursor &cursor)
{
  return usable_ && e->clang_isCursorDefinition(toCX(cursor)) != 0;
}
