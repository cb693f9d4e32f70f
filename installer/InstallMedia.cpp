/*
 * Lists and extracts the product's files, either from a package archive or from a directory tree.
 * The names listFiles returns are meant to go back to extractFiles with the same folder; there a
 * name is checked, the way to it is searched for symbolic links, and then a link is made or a file
 * written. Extraction reports through extractingFile and extractedFile, the latter carrying a
 * running byte total. The archive keeps its links in a list read by the constructor, while the
 * tree works them out from the links on disk, helped by a scan made once. Failures of the archive
 * reader are turned into InstallException.
 */
#include "InstallMedia.h"

#include "InstallContext.h"

#include "FileUtilities.h"
#include "HException.h"
#include "PackageArchive.h"
#include "Path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace {

// Folders of the archive are made as their files need them.
bool isDirectoryMember(const PackageArchiveFile *member)
{
  // The mask keeps the file type bits of a Unix mode: 0040755 gives 0040000, a directory, while
  // 0100644 gives 0100000, a regular file.
  return (member->mode() & 0170000) == 0040000;
}

// Makes the folder that will hold path, not path itself: for /opt/p/bin/tool that is /opt/p/bin.
void createParentDirectory(const QString &path)
{
  const QString directory = QFileInfo(path).absolutePath();
  if (!createDirectoryPath(directory))
    throw InstallException(QStringLiteral("Cannot create folder ") + normalisePath(directory));
}

// Must run before a file is made from the name, since the destination and the name are simply
// joined as text.
void refuseEscapingName(const QString &name)
{
  if (!InstallMedia::isContainedName(name))
    throw InstallException(QStringLiteral("File name '") + name + QStringLiteral("' leaves the destination folder"));
}

// A folder or file on the way from the destination to the name that is a
// symbolic link could lead anywhere: such a name is refused.
void refuseLinkedPath(const QString &destination, const QString &name)
{
  QString path = destination;
  // Tests one more component each time: for "a/b/c" first a, then a/b, then a/b/c, all below the
  // destination. The destination itself is not tested, so it may be a link.
  for (const QString &part : name.split(QLatin1Char('/'))) {
    path += QLatin1Char('/') + part;
    const QFileInfo info(path);
    // This test has to come before exists(), which follows links and is false for a dangling one;
    // the walk would then end without noticing the link.
    if (info.isSymLink())
      throw InstallException(QStringLiteral("File name '") + name + QStringLiteral("' leads through the link ") +
                             normalisePath(path));
    // Below a missing component nothing can exist, so the rest of the name needs no look.
    if (!info.exists())
      break;
  }
}

// The folders on the way to a link must be real folders; the link itself
// may be replaced.
void refuseLinkedParents(const QString &destination, const QString &name)
{
  // For "lib/x/y" only lib and lib/x are checked. A name without a slash has no folders on the way
  // and passes.
  const int slash = int(name.lastIndexOf(QLatin1Char('/')));
  if (slash > 0)
    refuseLinkedPath(destination, name.left(slash));
}

// Gives the link's text exactly as stored, relative or absolute, because callers compare it or
// resolve it themselves. An empty result means that it could not be read.
QString readLinkText(const QString &path)
{
  const QByteArray local = QFile::encodeName(path);
  QByteArray buffer(4096, '\0');
  const ssize_t length = ::readlink(local.constData(), buffer.data(), size_t(buffer.size()));
  // readlink cuts a long text without an error, so a completely filled buffer may hold only a part
  // and counts as unreadable. The longest text accepted is 4095 bytes.
  if (length <= 0 || length >= buffer.size())
    return QString();
  return QFile::decodeName(buffer.left(int(length)));
}

// Makes path a symbolic link with the given relative target; what stood
// there before (a file, an older link, an empty folder) is replaced.
void makeLink(const QString &path, const QString &target)
{
  const QFileInfo info(path);
  // The link test comes first because isDir() and exists() look through a link: a link to a folder
  // would otherwise be treated as that folder.
  if (info.isSymLink()) {
    // A link that is already right is left alone, so a repeated installation does not touch it.
    if (readLinkText(path) == target)
      return;
    QFile::remove(path);
  } else if (info.isDir()) {
    // rmdir takes away only an empty folder; one with contents stays and ends the installation
    // with an error.
    if (!QDir().rmdir(path))
      throw InstallException(QStringLiteral("Cannot create link ") + normalisePath(path) +
                             QStringLiteral(": a folder is in the way"));
  } else if (info.exists()) {
    QFile::remove(path);
  }
  // symlink does not overwrite: if something still stands at path, for instance because its
  // removal failed, the call fails and the exception is thrown.
  if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
    throw InstallException(QStringLiteral("Cannot create link ") + normalisePath(path));
}

// A relative link target below a folder of the media may climb to the
// media's root but not above it.
bool isContainedLink(const QString &folder, const QString &name, const QString &target)
{
  // An absolute target is refused outright, since it would not move with the installation; an
  // empty one or one with a null character is no usable path.
  if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.contains(QChar(0)))
    return false;
  const QString base = folder + QLatin1Char('/') + name;
  // Resolves the target as text from the folder that holds the link. With folder "bin" and name
  // "x/tool", "../../lib/tool" becomes "lib/tool" and passes, while "../../../etc" becomes
  // "../etc" and is refused. A target that is the root itself (".") is refused too.
  const QString resolved =
      QDir::cleanPath(base.left(int(base.lastIndexOf(QLatin1Char('/')))) + QLatin1Char('/') + target);
  return resolved != QLatin1String("..") && !resolved.startsWith(QLatin1String("../")) &&
         !resolved.startsWith(QLatin1Char('/')) && resolved != QLatin1String(".");
}

} // namespace

bool InstallMedia::isBenchmarkProgram(const QString &folder, const QString &name)
{
  // Applies to names directly in bin: "bench_io" and "io_bench" match there, "sub/bench_io" does
  // not.
  if (folder != QLatin1String("bin") || name.contains(QLatin1Char('/')))
    return false;
  return name.startsWith(QLatin1String("bench_")) || name.endsWith(QLatin1String("_bench"));
}

// Works on the text of the paths, so the target need not exist. Callers take an empty result as
// "not a link to keep as it stands".
QString InstallMedia::linkInsideTree(const QString &root, const QString &linkPath, const QString &linkText)
{
  if (linkText.isEmpty())
    return QString();
  const QString top = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
  // The root may itself be reached through a link; then its canonical path differs from top and
  // both spellings have to be recognised.
  const QString canonical = QFileInfo(root).canonicalFilePath();
  const QString link = QDir::cleanPath(top + QLatin1Char('/') + linkPath);
  const QString folder = link.left(int(link.lastIndexOf(QLatin1Char('/'))));
  QString resolved = QDir::cleanPath(linkText.startsWith(QLatin1Char('/')) ? linkText
                                                                            : folder + QLatin1Char('/') + linkText);
  // Brings a target written with the canonical root back to the spelling of top. If /src leads to
  // /data/src, the text /data/src/lib/a becomes /src/lib/a.
  if (!canonical.isEmpty() && canonical != top && resolved.startsWith(canonical + QLatin1Char('/')))
    resolved = top + resolved.mid(canonical.size());
  // The added slash keeps /src2/a from passing as a place inside /src. It also rules out the root
  // itself as a target; a link to itself is refused separately.
  if (!resolved.startsWith(top + QLatin1Char('/')) || resolved == link)
    return QString();
  // For the link bin/t and the target lib/a the result is "../lib/a", which stays valid wherever
  // the tree is installed.
  return QDir(folder).relativeFilePath(resolved);
}

bool InstallMedia::isContainedName(const QString &name)
{
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QChar(0)))
    return false;
  // Splitting keeps empty parts, so "a//b" and "a/" are refused along with "../a". Dots inside a
  // longer component, as in "a..b", are allowed.
  const QStringList parts = name.split(QLatin1Char('/'));
  for (const QString &part : parts)
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
      return false;
  return true;
}

PackageArchiveInstallMedia::PackageArchiveInstallMedia(const QString &path, uint32_t offset)
    : archive_(std::make_unique<PackageArchive>()), path_(path), offset_(offset)
{
  // The archive must be open before readLinkList, which looks up its member there.
  try {
    archive_->open(path, offset, PackageArchive::BuildNameIndex);
    readLinkList();
  } catch (const HException &error) {
    throw InstallException(QString::fromStdString(error.message));
  }
}

QString PackageArchiveInstallMedia::linkListName()
{
  return QStringLiteral(".setup-links");
}

void PackageArchiveInstallMedia::readLinkList()
{
  // An archive without this member simply has no links.
  const PackageArchiveFile *list = archive_->findFile(linkListName());
  if (!list)
    return;
  const QStringList lines = QString::fromUtf8(archive_->fileData(list)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  int number = 0;
  for (const QString &line : lines) {
    ++number;
    const QStringList fields = line.split(QLatin1Char('\t'));
    const QString name = fields.value(0);
    const int slash = int(name.indexOf(QLatin1Char('/')));
    // A line needs exactly two fields and a name with a folder in front of its first slash. One
    // bad line rejects the whole media while it is being opened, before any link is made.
    if (fields.size() != 2 || slash <= 0 || !isContainedName(name) ||
        !isContainedLink(name.left(slash), name.mid(slash + 1), fields[1]))
      throw InstallException(QStringLiteral("The link list of the installation media is damaged at line %1").arg(number));
    // Split at the first slash to match the separate folder and name of extractFiles: "bin/x/tool"
    // is kept under "bin" as "x/tool". If a name is listed twice, the later line wins.
    links_[name.left(slash)].insert(name.mid(slash + 1), fields[1]);
  }
}

void PackageArchiveInstallMedia::verify()
{
  try {
    // Uses a reader of its own, so archive_ stays as the constructor left it. The contents go to a
    // callback that drops them: reading them is the check, and a failure arrives as HException.
    PackageArchive whole;
    whole.forEachMember(path_, offset_, true, [&whole](const PackageArchiveFile &member) {
      checkInstallCancel();
      if (!isDirectoryMember(&member))
        whole.readContents(&member, [](const char *, long) {});
    });
  } catch (const HException &error) {
    throw InstallException(QStringLiteral("The installation media is damaged (") + QString::fromStdString(error.message) +
                           QStringLiteral("); nothing has been installed"));
  }
}

// Defined here, where PackageArchive is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
PackageArchiveInstallMedia::~PackageArchiveInstallMedia() = default;

QStringList PackageArchiveInstallMedia::listFiles(const QString &folder, uint64_t &totalSize)
{
  QStringList names;
  totalSize = 0;
  // The slash keeps the folder "bin" from also matching members of "bin2".
  const QString prefix = folder + QLatin1Char('/');
  for (const PackageArchiveFile *member : archive_->files()) {
    if (!member->name().startsWith(prefix) || isDirectoryMember(member) ||
        isBenchmarkProgram(folder, member->name().mid(prefix.size())))
      continue;
    names.append(member->name().mid(prefix.size()));
    totalSize += member->size();
  }
  // Links are appended after the files and add nothing to totalSize, as they have no contents to
  // copy.
  const auto links = links_.constFind(folder);
  if (links != links_.constEnd())
    for (auto it = links->constBegin(); it != links->constEnd(); ++it)
      if (!isBenchmarkProgram(folder, it.key()))
        names.append(it.key());
  return names;
}

uint64_t PackageArchiveInstallMedia::totalSize()
{
  uint64_t total = 0;
  // Adds up the members without the filters of listFiles, so the sum can be larger than that of
  // the folders' lists.
  for (const PackageArchiveFile *member : archive_->files())
    total += member->size();
  return total;
}

void PackageArchiveInstallMedia::extractFiles(const QStringList &names, const QString &folder,
                                              const QString &destination)
{
  // A running total over this call, not the size of one file: files of 100 and 50 bytes report 100
  // and then 150.
  uint64_t bytes = 0;
  const QMap<QString, QString> links = links_.value(folder);
  for (const QString &name : names) {
    checkInstallCancel();
    const auto link = links.constFind(name);
    // The link list is asked before the archive, so a name found in it becomes a link even if a
    // member has the same name.
    if (link != links.constEnd()) {
      refuseEscapingName(name);
      // Only the folders above are checked, because makeLink replaces an older link at the final
      // place instead of writing through it.
      refuseLinkedParents(destination, name);
      const QString path = destination + QLatin1Char('/') + name;
      emit extractingFile(normalisePath(name));
      createParentDirectory(path);
      makeLink(path, link.value());
      emit extractedFile(bytes);
      continue;
    }
    const PackageArchiveFile *member = archive_->findFile(folder + QLatin1Char('/') + name);
    // A name the archive does not hold as a file is passed over without a signal.
    if (!member || isDirectoryMember(member))
      continue;
    refuseEscapingName(name);
    // Unlike for links, the last component is checked as well: a file must not be written through
    // a link that stands in its place.
    refuseLinkedPath(destination, name);
    const QString path = destination + QLatin1Char('/') + name;
    emit extractingFile(normalisePath(name));
    if (mayWriteDestination(member->lastModified().toSecsSinceEpoch(), member->size(), path)) {
      createParentDirectory(path);
      try {
        archive_->extractFileTo(member, path, true);
      } catch (const HException &error) {
        throw InstallException(QString::fromStdString(error.message));
      }
    }
    // Counted even when the existing file was kept, so that progress still reaches the total of
    // listFiles.
    bytes += member->size();
    emit extractedFile(bytes);
  }
}

FileStoreInstallMedia::FileStoreInstallMedia(const QString &root) : root_(expandInstallMacros(root)) {}

void FileStoreInstallMedia::findSharedOutsideTargets()
{
  if (sharedScanned_)
    return;
  // The tree is scanned once per object; links that change afterwards are not noticed.
  sharedScanned_ = true;
  const QString root = QFileInfo(root_).absoluteFilePath();
  QStringList found;
  // Linked folders are reported but not entered, because following links is not asked for.
  QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileInfo().isSymLink())
      found.append(path.mid(root.size() + 1));
  }
  // Sorting makes the choice of the first link independent of the order in which the file system
  // returns entries.
  std::sort(found.begin(), found.end());
  QHash<QString, QString> first;
  for (const QString &link : found) {
    const QString path = root + QLatin1Char('/') + link;
    if (!linkInsideTree(root, link, readLinkText(path)).isEmpty())
      continue;
    const QString target = QFileInfo(path).canonicalFilePath();
    // A dangling link has no canonical path and cannot share anything.
    if (target.isEmpty())
      continue;
    // If bin/a and lib/b both lead to the same outside file, bin/a is remembered as the first and
    // lib/b is recorded as pointing to it.
    const auto earlier = first.constFind(target);
    if (earlier == first.constEnd())
      first.insert(target, link);
    else
      sharedLinks_.insert(link, earlier.value());
  }
}

QString FileStoreInstallMedia::sharedLinkTarget(const QString &folder, const QString &name)
{
  findSharedOutsideTargets();
  const QString link = folder + QLatin1Char('/') + name;
  const auto owner = sharedLinks_.constFind(link);
  if (owner == sharedLinks_.constEnd())
    return QString();
  // Turns the recorded pair into a target relative to the link's folder: lib/b with the earlier
  // link bin/a gives "../bin/a". For the first link of a group the result is empty, so it gets the
  // copy.
  const QString root = QFileInfo(root_).absoluteFilePath();
  const QString here = QFileInfo(root + QLatin1Char('/') + link).absolutePath();
  return QDir(here).relativeFilePath(root + QLatin1Char('/') + owner.value());
}

QStringList FileStoreInstallMedia::listFilesRecursively(const QString &path)
{
  const QFileInfo info(path);
  // A linked folder is returned as one entry and not entered, which also keeps link cycles from
  // recursing without end. A path that is no folder comes back unchanged, even if it does not
  // exist, so callers test what they get.
  if (!info.isDir() || info.isSymLink())
    return {path};
  QStringList result;
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot,
                               QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &entry : entries)
    result += listFilesRecursively(entry.absoluteFilePath());
  return result;
}

QStringList FileStoreInstallMedia::listFiles(const QString &folder, uint64_t &totalSize)
{
  const QString base = root_ + QLatin1Char('/') + folder;
  // A folder of the tree may itself be a link to where its files are.
  const QFileInfo baseInfo(base);
  // A linked base has to be resolved first, or listFilesRecursively would return the link itself
  // as its only entry.
  const QString baseAbsolute =
      baseInfo.isSymLink() && baseInfo.isDir() ? baseInfo.canonicalFilePath() : baseInfo.absoluteFilePath();
  QStringList names;
  totalSize = 0;
  const QString root = QFileInfo(root_).absoluteFilePath();
  for (const QString &path : listFilesRecursively(baseAbsolute)) {
    const QFileInfo info(path);
    const QString name = path.mid(baseAbsolute.size() + 1);
    if (isBenchmarkProgram(folder, name))
      continue;
    if (info.isSymLink()) {
      // These links are installed as links: the name is listed, but no size is added.
      if (!linkInsideTree(root, folder + QLatin1Char('/') + name, readLinkText(path)).isEmpty() ||
          !sharedLinkTarget(folder, name).isEmpty()) {
        names.append(name);
        continue;
      }
      // Leading outside the tree: what the link leads to is copied, once.
      if (info.isDir()) {
        // The files behind the link are listed under the link's name: if "plugins" leads to a
        // folder holding x/a, the entry is "plugins/x/a", and extraction reads it through the
        // link.
        for (const QString &inner : listFilesRecursively(QDir(path).canonicalPath())) {
          const QFileInfo innerInfo(inner);
          if (innerInfo.isFile()) {
            names.append(name + QLatin1Char('/') + QDir(QDir(path).canonicalPath()).relativeFilePath(inner));
            totalSize += uint64_t(innerInfo.size());
          }
        }
        continue;
      }
    }
    // isFile() follows links, so a link to a file outside the tree passes and counts with the size
    // of that file.
    if (!info.isFile())
      continue;
    names.append(name);
    totalSize += uint64_t(info.size());
  }
  return names;
}

uint64_t FileStoreInstallMedia::totalSize()
{
  uint64_t total = 0;
  for (const QString &path : listFilesRecursively(QFileInfo(root_).absoluteFilePath())) {
    const QFileInfo info(path);
    // Links are left out here, so what they lead to outside the tree is not part of the sum.
    if (info.isFile() && !info.isSymLink())
      total += uint64_t(info.size());
  }
  return total;
}

void FileStoreInstallMedia::extractFiles(const QStringList &names, const QString &folder, const QString &destination)
{
  uint64_t bytes = 0;
  for (const QString &name : names) {
    checkInstallCancel();
    refuseEscapingName(name);
    refuseLinkedParents(destination, name);
    const QString source = root_ + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    const QString path = destination + QLatin1Char('/') + name;
    const QFileInfo info(source);
    if (info.isSymLink()) {
      QString target =
          linkInsideTree(QFileInfo(root_).absoluteFilePath(), folder + QLatin1Char('/') + name, readLinkText(source));
      // The two ways are tried in the order listFiles uses. If both give nothing, the link is the
      // first to its outside target and is copied below as a file.
      if (target.isEmpty())
        target = sharedLinkTarget(folder, name);
      if (!target.isEmpty()) {
        emit extractingFile(normalisePath(name));
        createParentDirectory(path);
        makeLink(path, target);
        emit extractedFile(bytes);
        continue;
      }
    }
    // From here a real file is written, so the whole path is checked, including the last
    // component.
    refuseLinkedPath(destination, name);
    emit extractingFile(normalisePath(name));
    if (mayWriteDestination(info.lastModified().toSecsSinceEpoch(), uint64_t(info.size()), path)) {
      createParentDirectory(path);
      const QString directory = normalisePath(QFileInfo(path).absolutePath());
      // QFile::copy refuses to overwrite, so an older file has to go first.
      QFile::remove(path);
      if (!QFile::copy(source, path)) {
        throw InstallException(QStringLiteral("Cannot copy file ") + normalisePath(source) + QStringLiteral(" to ") +
                               directory);
      }
      QFile(path).setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    }
    bytes += uint64_t(info.size());
    emit extractedFile(bytes);
  }
}
