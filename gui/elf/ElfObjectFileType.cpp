#include "ElfObjectFileType.h"

ElfObjectFileType::ElfObjectFileType(const QString &name, Opener opener, int operations)
  : FileType(name), operations_(operations), opener_(std::move(opener))
{
}

ElfObjectFileType::~ElfObjectFileType() = default;

ElfExecutableFileType::ElfExecutableFileType(Opener opener)
  : ElfObjectFileType(QStringLiteral("ELF Executable File"), std::move(opener), Open | Run)
{
}
