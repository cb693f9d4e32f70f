#include "ARMSarnelEnvironmentSettings.h"

#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"

#include <QStringList>

namespace {

const QString kPage = QStringLiteral("Building");
const QString kGroup = QStringLiteral("Compatibility Options");

} // namespace

ARMSarnelEnvironmentSettings::ARMSarnelEnvironmentSettings(SaveScheduler *scheduler)
  : SarnelEnvironmentSettings(scheduler)
{
}

ARMSarnelEnvironmentSettings::~ARMSarnelEnvironmentSettings() = default;

void ARMSarnelEnvironmentSettings::defineSettings()
{
  SarnelEnvironmentSettings::defineSettings();
  const int scope = EnvironmentPropertyValue::VersionScope;
  tolmDirDirectory_ = defineOption(
    new PropertyClass(QStringLiteral("ARM/Build/TolmDir Directory"), PropertyClass::DirPath, kPage, kGroup,
                      QStringLiteral("Installation Directory"),
                      QStringLiteral("The installation directory to be used for building - the value $(TolmDir) is "
                                     "set to."),
                      QStringLiteral("$(TolmDir)")),
    scope);
  // Off by default: the GCC of the tool chain has no section-renaming
  // options, so the compile step renames sections in the assembly listing.
  compilerCanRenameSections_ = defineOption(
    new PropertyClass(QStringLiteral("ARM/Build/Compiler Can Rename Sections"), kPage, kGroup,
                      QStringLiteral("Compiler Supports Section Renaming"),
                      QStringLiteral("Compiler supports the -mtext=t, -mdata=d, -mbss=b, -mrodata=r section renaming "
                                     "options."),
                      false),
    scope);
  linkerVariantDefault_ = defineOption(
    new PropertyClass(QStringLiteral("ARM/Build/Linker Variant Default"), PropertyClass::Enumeration,
                      QStringList{QStringLiteral("ld"), QStringLiteral("ld.gold")}, kPage, kGroup,
                      QStringLiteral("Default Linker Variant"),
                      QStringLiteral("Specifies the default linker variant to use."), QStringLiteral("ld")),
    scope);
  compilerVariantDefault_ = defineOption(
    new PropertyClass(QStringLiteral("ARM/Build/Compiler Variant Default"), PropertyClass::Enumeration,
                      QStringList{QStringLiteral("gcc"), QStringLiteral("clang")}, kPage, kGroup,
                      QStringLiteral("Default Compiler Variant"),
                      QStringLiteral("Specifies the default compiler variant to use."), QStringLiteral("gcc")),
    scope);
  assemblerVariantDefault_ = defineOption(
    new PropertyClass(QStringLiteral("ARM/Build/Assembler Variant Default"), PropertyClass::Enumeration,
                      QStringList{QStringLiteral("gcc"), QStringLiteral("clang")}, kPage, kGroup,
                      QStringLiteral("Default Assembler Variant"),
                      QStringLiteral("Specifies the default assembler variant to use."), QStringLiteral("gcc")),
    scope);
  useExternalGcc_ = defineOption(
    new PropertyClass(QStringLiteral("ARM/Build/Use External GCC"), kPage, kGroup, QStringLiteral("Use External GCC"),
                      QStringLiteral("Use an external GCC toolchain for the build."), false),
    scope);
}
