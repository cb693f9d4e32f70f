#pragma once

#include "ElfDwarfLoadFileFactory.h"

// The loader's load-file factory.  The readers of the text formats name the
// place of a fault ("invalid checksum : line 3") but not the file, and a
// command line may hold several load files: a failure that does not name
// its file is given the path in front.
class ZephLoadFileFactory : public ElfDwarfLoadFileFactory
{
public:
  using ElfDwarfLoadFileFactory::ElfDwarfLoadFileFactory;

  LoadFileInterface *create(const QString &path, const QString &format) override;
};
