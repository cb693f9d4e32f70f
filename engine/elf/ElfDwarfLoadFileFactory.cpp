/*
 * Routes ELF files through the shared cache and leaves other formats to the base factory. Files
 * from create must come back through release, which lowers the use count instead of deleting
 * directly.
 */
#include "ElfDwarfLoadFileFactory.h"

#include "ElfDwarfFile.h"
#include "ElfDwarfFiles.h"
#include "ElfFile.h"

ElfDwarfLoadFileFactory::ElfDwarfLoadFileFactory(ElfDwarfFiles *cache, const QString &patterns) : files(cache)
{
  addFormat({"elf", patterns, "Elf"}, true);
}

void ElfDwarfLoadFileFactory::setPatterns(const QString &patterns)
{
  for (LoadFileFormat &format : formatTable)
    if (format.name == QLatin1String("elf"))
      format.patterns = patterns;
}

LoadFileInterface *ElfDwarfLoadFileFactory::create(const QString &path, const QString &format)
{
  // Opens with debug information, no address offset and download by sections.
  if (format == QLatin1String("elf"))
    return files->open(path, true, 0, false, false, true);
  return LoadFileFactory::create(path, format);
}

void ElfDwarfLoadFileFactory::release(LoadFileInterface *file)
{
  if (auto *elf = dynamic_cast<ElfDwarfFile *>(file))
    files->close(elf);
  else
    LoadFileFactory::release(file);
}

QString ElfDwarfLoadFileFactory::formatForFile(const QString &path)
{
  // Checks the contents first, so an ELF file is recognised whatever its name.
  if (ElfFile::isElfFile(path))
    return QStringLiteral("elf");
  return LoadFileFactory::formatForFile(path);
}
