/*
 * The comparisons are case-sensitive, so "yes" gives false; the path matters for "Detect" alone.
 */
#include "ARMSectionLoading.h"

#include "ElfFile.h"
#include "Path.h"

bool ARMSectionLoading::loadsSections(const QString &value, const QString &path)
{
  if (value == QLatin1String("Yes"))
    return true;
  if (value == QLatin1String("Detect"))
    return ElfFile::isElfFile(Path(path));
  return false;
}
