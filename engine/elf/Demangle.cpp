#include "ElfFile.h"

// libiberty declares basename itself unless told that the C library does.
#define HAVE_DECL_BASENAME 1
#include <libiberty/demangle.h>

#include <cstdlib>

QString demangleSymbolName(const char *rawName, bool linkedByAds)
{
  if ((rawName[0] == '_' && rawName[1] == 'Z') || (rawName[0] == '_' && rawName[1] == '_' && rawName[2] == 'Z')) {
    // The old ARM mangling style has left libiberty; its automatic style
    // detection stands in for it on files from the ADS linker.
    const int options = DMGL_PARAMS | DMGL_TYPES | (linkedByAds ? DMGL_AUTO : DMGL_GNU_V3);
    if (char *text = cplus_demangle(rawName, options)) {
      QString name = QString::fromLatin1(text);
      std::free(text);
      return name;
    }
  }
  return QString::fromLatin1(rawName);
}
