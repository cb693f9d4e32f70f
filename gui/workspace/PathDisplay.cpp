/*
 * Turns a path into the text and 16 by 16 icon that a file list shows for it. The Computer marker
 * is handled first, then drive roots, which are named by label or volume kind, then other folders,
 * and last files, whose icon comes from a chain of sources. Icons live in function-local caches
 * and are handed out as plain pointers, so callers share them and must not delete them.
 */
#include "PathDisplay.h"

#include "HostPlatform.h"
#include "TextHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QHash>

#include <map>
#include <QStyle>

namespace {

// Node-based maps: the shared pixmaps keep their addresses.
const QPixmap *styleIcon(QStyle::StandardPixmap which)
{
  // Filled on first use and never emptied, so a returned pointer stays valid, and an icon keeps
  // the look of the style that was active when it was first asked for.
  static std::map<int, QPixmap> cache;
  auto it = cache.find(int(which));
  if (it == cache.end())
    it = cache.emplace(int(which), QApplication::style()->standardIcon(which).pixmap(16, 16)).first;
  return &it->second;
}

// Keeping the function in a local static means it exists whenever the setter or describePath first
// asks for it, whatever the start-up order.
std::function<const QPixmap *(const QString &)> &fileTypeSource()
{
  static std::function<const QPixmap *(const QString &)> source;
  return source;
}

// The provider's icon of a file, one shared pixmap per file suffix.
const QPixmap *providerIcon(const QFileInfo &info)
{
  static QFileIconProvider provider;
  static std::map<QString, QPixmap> bySuffix;
  // "A.CPP" and "b.cpp" share the key "cpp". Files without a suffix share one entry, which the
  // first of them fills.
  const QString key = info.suffix().toLower();
  auto it = bySuffix.find(key);
  if (it == bySuffix.end()) {
    const QIcon icon = provider.icon(info);
    // A missing icon is stored as a null pixmap, so the provider is not asked again for that
    // suffix; the caller gets null and goes on to its next source.
    it = bySuffix.emplace(key, icon.isNull() ? QPixmap() : icon.pixmap(16, 16)).first;
  }
  return it->second.isNull() ? nullptr : &it->second;
}

} // namespace

namespace PathIcons {
const QPixmap *computer() { return styleIcon(QStyle::SP_ComputerIcon); }
const QPixmap *folder() { return styleIcon(QStyle::SP_DirIcon); }
const QPixmap *file() { return styleIcon(QStyle::SP_FileIcon); }
const QPixmap *localDisk() { return styleIcon(QStyle::SP_DriveHDIcon); }
const QPixmap *removableDisk() { return styleIcon(QStyle::SP_DriveFDIcon); }
const QPixmap *networkDrive() { return styleIcon(QStyle::SP_DriveNetIcon); }
const QPixmap *opticalDrive() { return styleIcon(QStyle::SP_DriveCDIcon); }
} // namespace PathIcons

QString volumeKindName(int kind)
{
  switch (kind) {
  case 1: return QStringLiteral("Removable Disk");
  case 2: return QStringLiteral("Local Disk");
  case 3: return QStringLiteral("Network Drive");
  case 4: return QStringLiteral("Optical Drive");
  case 5: return QStringLiteral("RAM Drive");
  default: return QString();
  }
}

const QPixmap *volumeKindIcon(int kind)
{
  switch (kind) {
  case 1: return PathIcons::removableDisk();
  case 3: return PathIcons::networkDrive();
  case 4: return PathIcons::opticalDrive();
  default: return PathIcons::localDisk();
  }
}

void setFileTypeIconSource(std::function<const QPixmap *(const QString &)> source)
{
  fileTypeSource() = std::move(source);
}

PathDisplay describeComputer()
{
  PathDisplay d;
  d.text = QStringLiteral("Computer");
  d.icon = PathIcons::computer();
  return d;
}

PathDisplay describePath(const QFileInfo &info, int flags, const QPixmap *defaultIcon)
{
  // The marker is compared as written: QFileInfo would clean "//" to "/".
  if (info.filePath() == computerMarker())
    return describeComputer();
  PathDisplay d;
  d.text = (flags & PathDisplay::FileName) ? info.fileName() : info.absoluteFilePath();
  if (info.isDir()) {
    if (QDir(info.absoluteFilePath()).isRoot() && info.fileName() != QLatin1String("..")) {
      // The file name of a root is empty, so the absolute path replaces it even when FileName was
      // asked for.
      d.text = info.absoluteFilePath();
      if (d.text.endsWith(QLatin1String(":/"))) {
        QString label;
        int kind = 0;
        volumeInformation(d.text, label, kind);
        QString path = d.text;
        // For "C:/" this leaves "C:"; with the label "Data" the text becomes "Data (C:)", and with
        // no label and kind 2 it becomes "Local Disk (C:)".
        path.chop(1);
        const QString name = label.isEmpty() ? volumeKindName(kind) : label;
        d.text = name + QStringLiteral(" (") + abbreviatePath(path, 0, 40) + QLatin1Char(')');
        d.icon = volumeKindIcon(kind);
        d.text = QDir::toNativeSeparators(d.text);
        if (flags & PathDisplay::Shorten)
          d.text = abbreviatePath(d.text, 0, 40);
        return d;
      }
    }
    d.icon = PathIcons::folder();
  } else {
    // The order is the registered file type, the provider, the caller's default and the general
    // file icon. A source that returns null passes the choice on, so a file always ends with an
    // icon pointer.
    if ((flags & PathDisplay::FileTypeIcon) && fileTypeSource())
      d.icon = fileTypeSource()(info.absoluteFilePath());
    if (!d.icon && (flags & PathDisplay::ProviderIcon))
      d.icon = providerIcon(info);
    if (!d.icon)
      d.icon = defaultIcon ? defaultIcon : PathIcons::file();
  }
  d.text = QDir::toNativeSeparators(d.text);
  if (flags & PathDisplay::Shorten)
    d.text = abbreviatePath(d.text, 0, 40);
  return d;
}

// Builds the full description and keeps only the icon, so a drive root costs a volume query here
// too.
const QPixmap *pathIcon(const QFileInfo &info, int flags, const QPixmap *defaultIcon)
{
  return describePath(info, flags, defaultIcon).icon;
}
