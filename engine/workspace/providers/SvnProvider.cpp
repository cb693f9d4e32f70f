// The provider for Subversion working copies, driving the svn program and
// reading its XML status.

#include "CommandLineProvider.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QUrl>

namespace
{
// Turns each operation of the interface into one or more svn commands through run(), and the
// result into a bool, status records or names. Commands on the working copy take their path from
// workingCopyPath(), while createDirectory() and listRepository() address the repository by the
// URL that urlOf() builds. The output members are read right after the run() that filled them,
// before another command is started. Failures come back as false, or as a nonzero code from
// queryStatus().
class SvnProvider : public CommandLineProvider
{
public:
  SvnProvider() { program_ = QStringLiteral("svn"); }

  bool controls(const QString &directory, QString &information) override
  {
    // The command runs in the directory asked about, so "." means that directory. Outside a
    // working copy svn exits with an error, and the answer is false.
    if (!run({QStringLiteral("info"), QStringLiteral("--show-item"), QStringLiteral("wc-root"),
              QStringLiteral("--no-newline"), QStringLiteral("--"), QStringLiteral(".")},
             directory) ||
        output_.isEmpty())
      return false;
    // Two lines, the root first: asking about /w/src in a working copy at /w gives "/w", then
    // "/w/src".
    information = output_.first() + QLatin1Char('\n') + directory;
    return true;
  }

  bool lockingAvailable(int, const QString &) override { return true; }

  int queryStatus(const QString &repositoryPath, QList<SourceCodeControlStatus> &records) override
  {
    // With -v svn lists unchanged files too; without it only files with something to report would
    // get a record.
    if (!run({QStringLiteral("status"), QStringLiteral("-v"), QStringLiteral("--xml"), QStringLiteral("--"),
              workingCopyPath(repositoryPath)}))
      return 1;
    QDomDocument document;
    // 2 tells output that is no XML from a command that failed, which is 1.
    if (!document.setContent(outputBytes_))
      return 2;
    const QDomNodeList entries = document.elementsByTagName(QStringLiteral("entry"));
    for (int i = 0; i < entries.size(); ++i) {
      const QDomElement entry = entries.at(i).toElement();
      const QDomElement wc = entry.firstChildElement(QStringLiteral("wc-status"));
      QString path = entry.attribute(QStringLiteral("path"));
      // The queried directory lists itself as an entry; it is no file to report.
      if (path == QLatin1String("."))
        continue;
      if (path.startsWith(QLatin1String("./")))
        path = path.mid(2);
      // The status XML does not say whether an entry is a file or a directory, so the disk is
      // asked, with the path taken from the root.
      if (QFileInfo(root_ + QLatin1Char('/') + path).isDir())
        continue; // files only
      SourceCodeControlStatus r;
      r.repositoryPath = path;
      const QString item = wc.attribute(QStringLiteral("item"));
      r.providerStatus = item;
      r.localRevision = wc.attribute(QStringLiteral("revision"));
      const QDomElement commit = wc.firstChildElement(QStringLiteral("commit"));
      // The last commit that changed the file, as the working copy knows it: status without -u
      // asks no server. A file updated to 12 but last changed in 9 gets 12 as local and 9 as
      // remote revision. An unversioned file has no commit element, and the null element gives
      // empty texts.
      r.remoteRevision = commit.attribute(QStringLiteral("revision"));
      r.lastAuthor = commit.firstChildElement(QStringLiteral("author")).text();
      using namespace SourceControlFlags;
      // These still get a record, but without Reported, which marks the files under control.
      if (item != QLatin1String("unversioned") && item != QLatin1String("ignored") && item != QLatin1String("external"))
        r.flags |= Reported;
      // A conflict in the text, in the properties or in the tree (an
      // incoming change against a local one on the item itself) must be
      // resolved before svn commits the file, whatever else changed.
      const QString props = wc.attribute(QStringLiteral("props"));
      if (item == QLatin1String("conflicted") || props == QLatin1String("conflicted") ||
          wc.attribute(QStringLiteral("tree-conflicted")) == QLatin1String("true"))
        r.flags |= Conflict;
      // Separate from the conflict test, so text in conflict with edited properties gives Conflict
      // and Modified together. A file whose text is "normal" but whose properties changed counts
      // as Modified, since it has something to commit.
      if (item == QLatin1String("modified") || props == QLatin1String("modified"))
        r.flags |= Modified;
      else if (item == QLatin1String("added"))
        r.flags |= Added;
      else if (item == QLatin1String("deleted") || item == QLatin1String("missing"))
        r.flags |= Removed;
      else if (item == QLatin1String("replaced"))
        r.flags |= Added | Modified;
      // A lock element directly under wc-status is a lock this working copy holds. Locks held
      // elsewhere would need a query with -u.
      if (!wc.firstChildElement(QStringLiteral("lock")).isNull())
        r.flags |= Locked;
      records << r;
    }
    return 0;
  }

  bool add(const QString &p) override { return run({QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("--"), workingCopyPath(p)}); }
  bool update(const QString &p) override { return run({QStringLiteral("update"), QStringLiteral("-q"), QStringLiteral("--"), workingCopyPath(p)}); }
  bool getFile(const QString &p, const QString &localFile, const QString &revision) override
  {
    // Without a revision svn cat on a working-copy path gives the BASE text, the file as last
    // updated, without local edits. The local file is written after cat has succeeded, so a failed
    // command does not reach it.
    QStringList arguments{QStringLiteral("cat")};
    if (!revision.isEmpty())
      arguments << QStringLiteral("-r") << revision;
    arguments << QStringLiteral("--") << workingCopyPath(p);
    return run(arguments) && writeOutput(localFile);
  }
  bool revert(const QString &p) override { return run({QStringLiteral("revert"), QStringLiteral("-q"), QStringLiteral("--"), workingCopyPath(p)}); }
  bool lock(const QString &p, const QString &comment) override
  {
    return run({QStringLiteral("lock"), QStringLiteral("-q"), QStringLiteral("-m"), comment, QStringLiteral("--"), workingCopyPath(p)});
  }
  bool unlock(const QString &p) override { return run({QStringLiteral("unlock"), QStringLiteral("-q"), QStringLiteral("--"), workingCopyPath(p)}); }
  bool resolved(const QString &p) override
  {
    // Takes the file as it now stands on disk as the resolution, so the conflict must be edited
    // out before this call. Naming the choice also keeps svn from asking for one.
    return run({QStringLiteral("resolve"), QStringLiteral("-q"), QStringLiteral("--accept"), QStringLiteral("working"),
                QStringLiteral("--"), workingCopyPath(p)});
  }
  bool commit(const QString &p, const QString &comment) override
  {
    return run({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), comment, QStringLiteral("--"), workingCopyPath(p)});
  }
  // Schedules the deletion and takes the file off the disk; the repository changes with the next
  // commit.
  bool remove(const QString &p) override { return run({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("--"), workingCopyPath(p)}); }

  bool createDirectory(const QString &repositoryPath, const QString &name) override
  {
    // The name becomes a single segment of a URL: a "/" would reach into another directory, and
    // "." or ".." would mean an existing one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
      // No svn command ran, so none is left to show, and the reason takes the place of its output.
      lastCommand_.clear();
      lastOutput_ = QStringLiteral("'%1' is no directory name").arg(name);
      return false;
    }
    const QString url = urlOf(relativeOf(repositoryPath));
    if (url.isEmpty())
      return false;
    // On a URL svn mkdir commits at once, hence the message; the working copy gets the directory
    // with its next update. The parent must already exist in the repository. Escaping turns "@"
    // into "%40", so no peg revision is read from the name.
    return run({QStringLiteral("mkdir"), QStringLiteral("-q"), QStringLiteral("-m"),
                QStringLiteral("Created directory ") + name, QStringLiteral("--"),
                url + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name))});
  }

protected:
  // What the repository holds at its latest revision.
  bool listRepository(const QString &relative, bool directoriesOnly, QStringList &names) override
  {
    // A URL is listed at HEAD, where a working-copy path would be listed at its BASE revision.
    const QString url = urlOf(relative);
    if (url.isEmpty() || !run({QStringLiteral("list"), QStringLiteral("--xml"), QStringLiteral("--"), url}))
      return false;
    QDomDocument document;
    if (!document.setContent(outputBytes_)) {
      lastOutput_ = QStringLiteral("unreadable listing of ") + url;
      return false;
    }
    const QDomNodeList entries = document.elementsByTagName(QStringLiteral("entry"));
    for (int i = 0; i < entries.size(); ++i) {
      const QDomElement entry = entries.at(i).toElement();
      const bool directory = entry.attribute(QStringLiteral("kind")) == QLatin1String("dir");
      // One listing holds both kinds: true keeps the directories, false the files.
      if (directory == directoriesOnly)
        names << entry.firstChildElement(QStringLiteral("name")).text();
    }
    return true;
  }

private:
  // A working-copy path as svn takes it: svn reads the text after the last
  // "@" as a peg revision, so a name holding "@" gets an empty one ("@" at
  // the end) and means the name itself.
  static QString workingCopyPath(const QString &repositoryPath)
  {
    const QString path = pathArgument(repositoryPath);
    return path.contains(QLatin1Char('@')) ? path + QLatin1Char('@') : path;
  }
  // A path of the explorer relative to the working copy's root.
  QString relativeOf(const QString &repositoryPath) const
  {
    if (repositoryPath == root_)
      return QString();
    // Compared with the slash, so that a root of /w does not match /work/a. With that root /w/src
    // gives "src", and a path already relative is returned unchanged.
    if (repositoryPath.startsWith(root_ + QLatin1Char('/')))
      return repositoryPath.mid(root_.size() + 1);
    return repositoryPath;
  }
  // The repository's URL of a path below the working copy's root, each
  // name escaped; empty when svn can't tell the root's.
  QString urlOf(const QString &relative)
  {
    if (!run({QStringLiteral("info"), QStringLiteral("--show-item"), QStringLiteral("url"),
              QStringLiteral("--no-newline"), QStringLiteral("--"), QStringLiteral(".")}) ||
        output_.isEmpty())
      return QString();
    QString url = output_.first().trimmed();
    // Escaped name by name, since escaping the whole path would also turn its slashes into "%2F".
    // "a b/c@1" adds "/a%20b/c%401", and an empty path leaves the root's URL.
    for (const QString &name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts))
      url += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
    return url;
  }
};
} // namespace

// C linkage keeps the name unmangled, so that it can be looked up by name in the loaded library.
// The caller owns the object and hands it back to the release function below.
extern "C" Q_DECL_EXPORT SourceCodeControlSystemProviderInterface *AllocateSourceCodeControlSystemInterface()
{
  return new SvnProvider;
}

// Deleted in the library that allocated it, so both ends use the same heap.
extern "C" Q_DECL_EXPORT void ReleaseSourceCodeControlSystemInterface(SourceCodeControlSystemProviderInterface *p)
{
  delete p;
}
