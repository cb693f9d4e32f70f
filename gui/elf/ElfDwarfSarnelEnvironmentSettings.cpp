/*
 * Adds two string-list options to those the base class defines and keeps a pointer to each. Both
 * accessors answer null until defineSettings has run, so it has to run before the extensions are
 * read.
 */
#include "ElfDwarfSarnelEnvironmentSettings.h"

#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"

ElfDwarfSarnelEnvironmentSettings::ElfDwarfSarnelEnvironmentSettings(SaveScheduler *scheduler)
  : SarnelEnvironmentSettings(scheduler)
{
}

ElfDwarfSarnelEnvironmentSettings::~ElfDwarfSarnelEnvironmentSettings() = default;

void ElfDwarfSarnelEnvironmentSettings::defineSettings()
{
  SarnelEnvironmentSettings::defineSettings();
  const QString page = QStringLiteral("Environment");
  const QString group = QStringLiteral("File Extension Options");
  // The default is a single string with semicolons between the extensions and no dots, the form
  // ElfFileTypes::registerTypes splits: "elf;axf;out" stands for three extensions there, and that
  // code puts the "*." in front itself.
  executableExtensions_ = defineOption(
      new PropertyClass(QStringLiteral("ElfDwarf/Environment/Executable File Extensions"), PropertyClass::StringList,
                        page, group, QStringLiteral("ELF Executable File Extensions"),
                        QStringLiteral("The file extensions used for ELF executable files."),
                        QStringLiteral("elf;axf;out")),
      1);
  addPropertyValue(page, executableExtensions_);
  objectExtensions_ = defineOption(
      new PropertyClass(QStringLiteral("ElfDwarf/Environment/Object File Extensions"), PropertyClass::StringList,
                        page, group, QStringLiteral("ELF Object File Extensions"),
                        QStringLiteral("The file extensions used for ELF object files."), QStringLiteral("o")),
      1);
  addPropertyValue(page, objectExtensions_);
}
