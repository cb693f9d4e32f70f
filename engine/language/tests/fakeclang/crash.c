/* A libclang stand-in whose parser crashes: it has every entry point the
   bridge looks up, and parsing a file dereferences a null pointer. */
#include <signal.h>
#include <stddef.h>

#define STUB(name) \
  void *name(void) { return NULL; }

STUB(clang_disposeIndex)
STUB(clang_disposeTranslationUnit)
STUB(clang_disposeCodeCompleteResults)
STUB(clang_disposeString)
STUB(clang_getCString)
STUB(clang_reparseTranslationUnit)
STUB(clang_defaultReparseOptions)
STUB(clang_getCursor)
STUB(clang_getCursorUSR)
STUB(clang_getCursorSpelling)
STUB(clang_getCursorKindSpelling)
STUB(clang_getCursorDisplayName)
STUB(clang_getCursorDefinition)
STUB(clang_getCursorReferenced)
STUB(clang_getCursorLocation)
STUB(clang_getCursorExtent)
STUB(clang_getNullCursor)
STUB(clang_Cursor_isNull)
STUB(clang_equalCursors)
STUB(clang_isCursorDefinition)
STUB(clang_hashCursor)
STUB(clang_getTranslationUnitCursor)
STUB(clang_visitChildren)
STUB(clang_tokenize)
STUB(clang_getTokenKind)
STUB(clang_getTokenSpelling)
STUB(clang_disposeTokens)
STUB(clang_getLocation)
STUB(clang_getNullLocation)
STUB(clang_equalLocations)
STUB(clang_getSpellingLocation)
STUB(clang_getInstantiationLocation)
STUB(clang_getFile)
STUB(clang_getFileName)
STUB(clang_getRangeStart)
STUB(clang_getRangeEnd)
STUB(clang_getSkippedRanges)
STUB(clang_disposeSourceRangeList)
STUB(clang_getNumDiagnostics)
STUB(clang_getDiagnostic)
STUB(clang_getDiagnosticSeverity)
STUB(clang_getDiagnosticLocation)
STUB(clang_getDiagnosticSpelling)
STUB(clang_getDiagnosticNumRanges)
STUB(clang_getDiagnosticRange)
STUB(clang_disposeDiagnostic)
STUB(clang_codeCompleteAt)
STUB(clang_defaultCodeCompleteOptions)
STUB(clang_sortCodeCompletionResults)
STUB(clang_codeCompleteGetNumDiagnostics)
STUB(clang_codeCompleteGetDiagnostic)
STUB(clang_getNumCompletionChunks)
STUB(clang_getCompletionChunkKind)
STUB(clang_getCompletionChunkText)
STUB(clang_getCompletionAvailability)
STUB(clang_getCompletionPriority)
STUB(clang_findReferencesInFile)
STUB(clang_getCursorKind)

static int anIndex;

void *clang_createIndex(int excludeDeclarations, int displayDiagnostics)
{
  (void)excludeDeclarations;
  (void)displayDiagnostics;
  return &anIndex;
}

void *clang_parseTranslationUnit(void)
{
  raise(SIGSEGV);
  return NULL;
}
