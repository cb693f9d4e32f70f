#include "InstallDesktopItems.h"

#include "InstallContext.h"

#include "FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString &dataDirectory()
{
  static QString directory = QStringLiteral("/usr/share");
  return directory;
}

QString escapeBlanks(QString text)
{
  return text.replace(QLatin1Char(' '), QStringLiteral("\\ "));
}

QString xmlText(const QString &text)
{
  return text.toHtmlEscaped();
}

} // namespace

QString freeDesktopDataDirectory()
{
  return dataDirectory();
}

void setFreeDesktopDataDirectory(const QString &directory)
{
  dataDirectory() = directory;
}

InstallFreeDesktopShortcutConfigurationItem::InstallFreeDesktopShortcutConfigurationItem(
    const QString &vendor, const QString &entryName, const QString &command, const QString &icon, bool terminal,
    bool startupNotify, const QString &categories, const QString &mimeTypes, InstallConfigurationItem *parent,
    const QString &name, const QString &description, int level, bool shown)
    : InstallConfigurationItem(parent, name, description, level, shown, -1), entryName_(entryName),
      command_(command), icon_(icon), terminal_(terminal), startupNotify_(startupNotify), categories_(categories),
      mimeTypes_(mimeTypes)
{
  QString vendorPart = expandInstallMacros(vendor).remove(QLatin1Char(' ')).toLower();
  QString namePart = expandInstallMacros(entryName).replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
  entryFileName_ = vendorPart + QLatin1Char('-') + namePart + QStringLiteral(".desktop");
}

QString InstallFreeDesktopShortcutConfigurationItem::entryFile() const
{
  return freeDesktopDataDirectory() + QStringLiteral("/applications/") + entryFileName_;
}

void InstallFreeDesktopShortcutConfigurationItem::doInstall()
{
  if (!QFileInfo(QFileInfo(entryFile()).absolutePath()).isDir())
    return;
  QFile file(entryFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw InstallException(QStringLiteral("Cannot write .desktop file"));
  const QString name = expandInstallMacros(entryName_);
  QString text;
  text += QStringLiteral("[Desktop Entry]\n");
  text += QStringLiteral("Encoding=UTF-8\n");
  text += QStringLiteral("Name=") + name + QLatin1Char('\n');
  text += QStringLiteral("Comment=") + name + QLatin1Char('\n');
  text += QStringLiteral("Type=Application\n");
  text += QStringLiteral("Exec=") + escapeBlanks(expandInstallMacros(command_)) + QLatin1Char('\n');
  if (!icon_.isEmpty())
    text += QStringLiteral("Icon=") + escapeBlanks(expandInstallMacros(icon_)) + QLatin1Char('\n');
  text += terminal_ ? QStringLiteral("Terminal=true\n") : QStringLiteral("Terminal=false\n");
  text += startupNotify_ ? QStringLiteral("StartupNotify=true\n") : QStringLiteral("StartupNotify=false\n");
  if (!categories_.isEmpty())
    text += QStringLiteral("Categories=") + categories_ + QLatin1Char('\n');
  else
    text += QStringLiteral("NoDisplay=true\n");
  if (!mimeTypes_.isEmpty())
    text += QStringLiteral("MimeType=") + mimeTypes_ + QLatin1Char('\n');
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size() || !file.flush())
    throw InstallException(QStringLiteral("Cannot write .desktop file"));
  file.close();
  if (installApplication)
    installApplication->queueCommand(QStringLiteral("update-desktop-database"), true);
}

void InstallFreeDesktopShortcutConfigurationItem::doUninstall()
{
  if (!QFileInfo::exists(entryFile()))
    return;
  removeFile(entryFile());
  if (installApplication)
    installApplication->queueCommand(QStringLiteral("update-desktop-database"), true);
}

void InstallFreeDesktopShortcutConfigurationItem::doCheckInstalled()
{
  setInstalled(QFileInfo::exists(entryFile()) ? fullyInstalled : notInstalled);
}

InstallFreeDesktopMimeTypeConfigurationItem::InstallFreeDesktopMimeTypeConfigurationItem(
    const QString &mimeType, const QString &comment, const QString &parentType, const QString &extension,
    const QString &icon, InstallConfigurationItem *parent, const QString &name, const QString &description,
    int level, bool shown)
    : InstallConfigurationItem(parent, name, description, level, shown, -1), mimeType_(mimeType),
      comment_(comment), parentType_(parentType), extension_(extension), icon_(icon)
{
}

QString InstallFreeDesktopMimeTypeConfigurationItem::packageName() const
{
  return QString(mimeType_).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString InstallFreeDesktopMimeTypeConfigurationItem::packageFile() const
{
  return freeDesktopDataDirectory() + QStringLiteral("/mime/packages/") + packageName() + QStringLiteral(".xml");
}

void InstallFreeDesktopMimeTypeConfigurationItem::doInstall()
{
  const QString mimeDirectory = freeDesktopDataDirectory() + QStringLiteral("/mime");
  if (!QFileInfo(mimeDirectory).isDir())
    return;
  const QString path = packageFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw InstallException(QStringLiteral("Cannot write Mime type file") + path);
  // The values are escaped so that a comment such as "C & C++" still
  // gives a well-formed package.
  QString text;
  text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  text += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
  text += QStringLiteral("  <mime-type type=\"") + xmlText(mimeType_) + QStringLiteral("\">\n");
  if (!parentType_.isEmpty())
    text += QStringLiteral("    <sub-class-of type=\"") + xmlText(parentType_) + QStringLiteral("\"/>\n");
  if (!comment_.isEmpty())
    text += QStringLiteral("    <comment>") + xmlText(comment_) + QStringLiteral("</comment>\n");
  text += QStringLiteral("    <glob pattern=\"*") + xmlText(extension_) + QStringLiteral("\"/>\n");
  text += QStringLiteral("  </mime-type>\n");
  text += QStringLiteral("</mime-info>\n");
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size() || !file.flush())
    throw InstallException(QStringLiteral("Cannot write Mime type file") + path);
  file.close();
  const QString target = iconFile();
  if (!target.isEmpty()) {
    copyFile(expandInstallMacros(icon_), target, false);
    if (installApplication)
      installApplication->queueCommand(QStringLiteral("gtk-update-icon-cache -q ") + freeDesktopDataDirectory() +
                                           QStringLiteral("/icons/hicolor"),
                                       true);
  }
  if (installApplication)
    installApplication->queueCommand(QStringLiteral("update-mime-database ") + mimeDirectory, true);
}

QString InstallFreeDesktopMimeTypeConfigurationItem::iconFile() const
{
  const QString iconDirectory = freeDesktopDataDirectory() + QStringLiteral("/icons/hicolor/256x256");
  if (!QFileInfo(iconDirectory).isDir())
    return QString();
  const QString fileName = QFileInfo(expandInstallMacros(icon_)).fileName();
  const int dot = fileName.indexOf(QLatin1Char('.'));
  const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
  return iconDirectory + QStringLiteral("/mimetypes/") + packageName() + QLatin1Char('.') + suffix;
}

void InstallFreeDesktopMimeTypeConfigurationItem::doUninstall()
{
  const QString mimeDirectory = freeDesktopDataDirectory() + QStringLiteral("/mime");
  const QString package = packageFile();
  if (QFileInfo::exists(package)) {
    removeFile(package);
    if (installApplication)
      installApplication->queueCommand(QStringLiteral("update-mime-database ") + mimeDirectory, true);
  }
  const QString icon = iconFile();
  if (!icon.isEmpty() && QFileInfo::exists(icon)) {
    removeFile(icon);
    if (installApplication)
      installApplication->queueCommand(QStringLiteral("gtk-update-icon-cache -q ") + freeDesktopDataDirectory() +
                                           QStringLiteral("/icons/hicolor"),
                                       true);
  }
}

void InstallFreeDesktopMimeTypeConfigurationItem::doCheckInstalled()
{
  setInstalled(QFileInfo::exists(packageFile()) ? fullyInstalled : notInstalled);
}
