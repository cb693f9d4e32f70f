#pragma once

#include "LoadFileFactory.h"

class ElfDwarfFiles;

// The load-file factory with the ELF format in front: ELF files open
// through the shared cache, and are recognised by their contents.
class ElfDwarfLoadFileFactory : public LoadFileFactory
{
public:
  ElfDwarfLoadFileFactory(ElfDwarfFiles *files, const QString &patterns);

  LoadFileInterface *create(const QString &path, const QString &format) override;
  void release(LoadFileInterface *file) override;
  QString formatForFile(const QString &path) override;
  // The ELF format's file patterns ("*.elf;*.axf" and the like).
  void setPatterns(const QString &patterns);

private:
  ElfDwarfFiles *files;
};
