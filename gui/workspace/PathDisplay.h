#pragma once

#include <QFileInfo>
#include <QPixmap>
#include <QString>

#include <functional>

// How the file-browsing windows show a file, folder, root or the Computer
// place ("//", whose children are the file-system roots): a text and a
// shared icon (never owned, may be null).
struct PathDisplay
{
  QString text;
  const QPixmap *icon = nullptr;

  // Flag bits of describePath.
  enum Flags {
    FileName = 1,      // the file name, else the absolute path
    Shorten = 2,       // at most 40 characters (abbreviatePath, mode 0)
    FileTypeIcon = 4,  // a file's icon from the main window's file types
    ProviderIcon = 8   // a file's icon from the toolkit's file-icon provider
  };
};

// The path text that stands for the Computer place.
inline QString computerMarker() { return QStringLiteral("//"); }

PathDisplay describePath(const QFileInfo &info, int flags, const QPixmap *defaultIcon = nullptr);
const QPixmap *pathIcon(const QFileInfo &info, int flags, const QPixmap *defaultIcon = nullptr);
// The Computer place's "entry": its path must not go through path clean-up.
PathDisplay describeComputer();

// The icon of the file type the main window registered for a path (null:
// none); installed by the main window.
void setFileTypeIconSource(std::function<const QPixmap *(const QString &path)> source);

// The shared icons of the path display.
namespace PathIcons {
const QPixmap *computer();
const QPixmap *folder();
const QPixmap *file();
const QPixmap *localDisk();
const QPixmap *removableDisk();
const QPixmap *networkDrive();
const QPixmap *opticalDrive();
} // namespace PathIcons

// The names of the volume kinds (0 unclassified: empty) and their icons.
QString volumeKindName(int kind);
const QPixmap *volumeKindIcon(int kind);
