/* A libclang stand-in that has an index but lacks every other entry point. */
#include <stddef.h>

static int anIndex;

void *clang_createIndex(int excludeDeclarations, int displayDiagnostics)
{
  (void)excludeDeclarations;
  (void)displayDiagnostics;
  return &anIndex;
}

void clang_disposeIndex(void *index)
{
  (void)index;
}
