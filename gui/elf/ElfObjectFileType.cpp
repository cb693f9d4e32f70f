/*
 * Routes the disassemble operation to the opener callback, answering false when there is none; the
 * executable type differs by its name and the added Run flag.
 */
#include "ElfObjectFileType.h"

ElfObjectFileType::ElfObjectFileType(const QString &name, Opener opener, int operations)
  : FileType(name, 0, operations, Open, 1), opener_(std::move(opener))
{
}

ElfObjectFileType::~ElfObjectFileType() = default;

bool ElfObjectFileType::disassemble(const Path &path, ProjectElement *) { return open(path.toString()); }

ElfExecutableFileType::ElfExecutableFileType(Opener opener)
  : ElfObjectFileType(QStringLiteral("ELF Executable File"), std::move(opener), Open | Run)
{
}
