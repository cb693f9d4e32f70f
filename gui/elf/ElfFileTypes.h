#pragma once
// What the main window of ELF debugging sets up from the two extension
// settings: the file types of object and executable files, their file kinds
// and file-dialog filters, and the executable patterns of the load-symbols
// dialog.

#include "ElfObjectFileType.h"

#include <QString>
#include <QStringList>

class FileFilters;
class FileTypeRegistry;

namespace ElfFileTypes
{
struct Setup
{
  QStringList kinds;    // "Object Files|o", "Elf Library Files|a", "Executable Files|elf;axf;out"
  QStringList filters;  // "Elf Object Files (*.o)", ...
  QString executablePatterns;
};

// Registers the types for the ";"-separated extensions and answers the
// kinds, filters and patterns; the kinds also go to the filter table when
// one is given.
Setup registerTypes(FileTypeRegistry &registry, FileFilters *filters, const QString &objectExtensions,
                    const QString &executableExtensions, const ElfObjectFileType::Opener &opener);
}
