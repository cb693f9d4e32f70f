#include "ConfigurationList.h"

#include "InstallDesktopItems.h"
#include "InstallFileItems.h"

#include "ProductIdentity.h"

ConfigurationList::ConfigurationList()
{
  auto *top = new InstallConfigurationItem(this, QStringLiteral("$(Product) $(Version)"),
                                           QStringLiteral("$(Product) $(Version) Installation"), 0, true, -1);
  static const char *const archives[][3] = {
      {"bin", "Binary Files", "Executable files required to run $(Product)"},
      {"gcc", "ARM GCC", "Install GCC tools for ARM."},
      {"html", "Help Files", "$(Product) help files"},
      {"include", "Include Files", "$(Product) include files"},
      {"lib", "Library Files", "$(Product) library files"},
      // The programs that the command-line programs start (the build
      // engine of zephbuild): without them those programs do not run.
      {"libexec", "Program Helper Files", "Programs that $(Product) programs start"},
      {"llvm", "LLVM Files", "Install LLVM tools"},
      {"samples", "Sample Files", "$(Product) sample project and source files"},
      {"source", "Source Files", "$(Product) source files"},
      {"targets", "Target Definition Files", "$(Product) target definition files"},
      {"tutorial", "Tutorial Files", "$(Product) tutorial files"},
  };
  for (const auto &archive : archives) {
    const QString name = QString::fromLatin1(archive[0]);
    new InstallArchiveConfigurationItem(name, QStringLiteral("$(DestDir)/") + name, top,
                                        QString::fromLatin1(archive[1]), QString::fromLatin1(archive[2]), 0, true,
                                        -1, 0,
                                        InstallArchiveConfigurationItem::ExtractAtInstall |
                                            InstallArchiveConfigurationItem::DeleteAtRemoval);
  }
  static const char *const types[][5] = {
      {"application/x-tarvik-associates-limited-kqp", "Morvalen Project File", ".kqp", ".kqp Mime Type",
       "Install .kqp file Mime type"},
      {"application/x-tarvik-associates-limited-kqq", "Morvalen Package File", ".kqq", ".kqq Mime Type",
       "Install .kqq file Mime type"},
      {"application/x-tarvik-associates-limited-kqr", "Morvalen Archive File", ".kqr", ".kqr Mime Type",
       "Install .kqr file Mime type"},
  };
  for (const auto &type : types)
    new InstallFreeDesktopMimeTypeConfigurationItem(QString::fromLatin1(type[0]), QString::fromLatin1(type[1]),
                                                    QStringLiteral("text/xml"), QString::fromLatin1(type[2]),
                                                    QStringLiteral("$(DestDir)/bin/FileIcon.png"), top,
                                                    QString::fromLatin1(type[3]), QString::fromLatin1(type[4]), 0,
                                                    false);
  new InstallFreeDesktopShortcutConfigurationItem(
      QStringLiteral("$(Company)"), QString::fromUtf8(tolmName()) + QStringLiteral(" $(Version)"),
      QStringLiteral("$(DestDir)/bin/sarnel"), QStringLiteral("$(DestDir)/bin/TolmIcon.png"), false, true,
      QStringLiteral("Development;X-MandrivaLinux-MoreApplications-Development;"),
      QStringLiteral("application/x-tarvik-associates-limited-kqp;application/x-tarvik-associates-limited-kqq;"
                     "application/x-tarvik-associates-limited-kqr;"),
      top, QStringLiteral("Sarnel Shortcut"), QStringLiteral("Install shortcut for Sarnel"), 0, false);
  auto *remover = new InstallFileRemovalConfigurationItem(top, QStringLiteral("File Remover"), QString(), 0, false);
  remover->addRemovalPath(QStringLiteral("$(DestDir)/html/contents.bin"));
}
