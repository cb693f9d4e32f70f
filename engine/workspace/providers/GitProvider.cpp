// The provider for Git working copies, driving the git program.

#include "CommandLineProvider.h"

#include <QFileInfo>
#include <QHash>

namespace
{
class GitProvider : public CommandLineProvider
{
public:
  GitProvider() { program_ = QStringLiteral("git"); }

  bool controls(const QString &directory, QString &information) override
  {
    if (!run({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, directory) || output_.isEmpty())
      return false;
    information = output_.first() + QLatin1Char('\n') + directory;
    return true;
  }

  bool lockingAvailable(int, const QString &) override { return false; }

  int queryStatus(const QString &repositoryPath, QList<SourceCodeControlStatus> &records) override
  {
    const QString path = pathArgument(repositoryPath);
    QString head;
    if (run({QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")}) && !output_.isEmpty())
      head = output_.first();
    // Every tracked file is reported; the status adds what changed.
    QHash<QString, int> index;
    auto record = [&](const QString &file) -> SourceCodeControlStatus & {
      auto it = index.constFind(file);
      if (it != index.constEnd())
        return records[*it];
      SourceCodeControlStatus r;
      r.repositoryPath = file;
      r.localRevision = head;
      r.remoteRevision = head;
      index.insert(file, int(records.size()));
      records << r;
      return records.last();
    };
    // Names are read NUL-separated (-z): unquoted, whatever they hold.
    if (!run({QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--"), path}))
      return 1;
    for (const QString &file : nulFields())
      if (!file.isEmpty())
        record(file).flags |= SourceControlFlags::Reported;
    if (!run({QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
              QStringLiteral("--untracked-files=all"), QStringLiteral("--"), path}))
      return 1;
    // "XY <name>", and for a rename or copy the original name as the next field.
    const QStringList fields = nulFields();
    for (int i = 0; i < fields.size(); ++i) {
      const QString &line = fields.at(i);
      if (line.size() < 4)
        continue;
      const QChar x = line.at(0), y = line.at(1);
      const QString file = line.mid(3);
      QString from;
      if ((x == QLatin1Char('R') || x == QLatin1Char('C') || y == QLatin1Char('R') || y == QLatin1Char('C')) &&
          i + 1 < fields.size())
        from = fields.at(++i);
      if (x == QLatin1Char('C') || y == QLatin1Char('C'))
        from.clear(); // a copy leaves its original in place
      const QString code = QString(x) + y;
      SourceCodeControlStatus &r = record(file);
      r.providerStatus = code;
      using namespace SourceControlFlags;
      if (code == QLatin1String("??"))
        continue; // not controlled
      const bool conflict = x == QLatin1Char('U') || y == QLatin1Char('U') || code == QLatin1String("AA") ||
                            code == QLatin1String("DD");
      r.flags |= Reported;
      if (conflict)
        r.flags |= Conflict;
      else if (x == QLatin1Char('A') || x == QLatin1Char('R') || x == QLatin1Char('C'))
        r.flags |= Added;
      else if (x == QLatin1Char('D') || y == QLatin1Char('D'))
        r.flags |= Removed;
      // A type change (a file become a link, or back) staged or not is a
      // change to commit like an edit.
      if (!conflict && (y == QLatin1Char('M') || x == QLatin1Char('M') || y == QLatin1Char('T') || x == QLatin1Char('T')))
        r.flags |= Modified;
      if (!from.isEmpty()) {
        SourceCodeControlStatus &old = record(from);
        old.flags |= Reported | Removed;
        old.providerStatus = QStringLiteral("D ");
      }
    }
    return 0;
  }

  bool add(const QString &p) override { return run({QStringLiteral("add"), QStringLiteral("--"), pathArgument(p)}); }
  bool update(const QString &) override { return run({QStringLiteral("pull"), QStringLiteral("--ff-only"), QStringLiteral("-q")}); }
  bool getFile(const QString &p, const QString &localFile, const QString &revision) override
  {
    const QString rev = revision.isEmpty() ? QStringLiteral("HEAD") : revision;
    return run({QStringLiteral("show"), rev + QLatin1Char(':') + p}) && writeOutput(localFile);
  }
  bool revert(const QString &p) override
  {
    const QString path = pathArgument(p);
    if (!run({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("HEAD"), QStringLiteral("--"), path}))
      return false;
    // A file the last commit does not have stays as it is, no longer added.
    if (!run({QStringLiteral("cat-file"), QStringLiteral("-e"), QStringLiteral("HEAD:") + p})) {
      operationFailed_ = false;
      return true;
    }
    return run({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("HEAD"), QStringLiteral("--"), path});
  }
  bool lock(const QString &, const QString &) override { return false; }
  bool unlock(const QString &) override { return false; }
  bool resolved(const QString &p) override { return add(p); }
  bool commit(const QString &p, const QString &comment) override
  {
    // The comment is optional: none commits with an empty message.
    return run({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty-message"),
                QStringLiteral("-m"), comment, QStringLiteral("--"), pathArgument(p)});
  }
  bool remove(const QString &p) override
  {
    return run({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("--"), pathArgument(p)});
  }

protected:
  // The tree of the last commit: its subtrees are the directories, its
  // blobs and links the files.
  bool listRepository(const QString &relative, bool directoriesOnly, QStringList &names) override
  {
    const QString tree = relative.isEmpty() ? QStringLiteral("HEAD^{tree}") : QStringLiteral("HEAD:") + relative;
    if (!run({QStringLiteral("ls-tree"), QStringLiteral("-z"), tree}))
      return false;
    // "<mode> <type> <object>\t<name>", one entry per NUL-ended field.
    for (const QString &entry : nulFields()) {
      const int tab = entry.indexOf(QLatin1Char('\t'));
      if (tab < 0)
        continue;
      const QString type = entry.section(QLatin1Char(' '), 1, 1);
      const bool directory = type == QLatin1String("tree");
      if (directory == directoriesOnly && (directory || type == QLatin1String("blob")))
        names << entry.mid(tab + 1);
    }
    return true;
  }

  bool createDirectory(const QString &, const QString &) override
  {
    // Git keeps files, not directories: a directory comes with its first file.
    lastCommand_.clear();
    lastOutput_ = QStringLiteral("Git repositories hold no empty directories; add a file to make one.");
    return false;
  }
};
} // namespace

extern "C" Q_DECL_EXPORT SourceCodeControlSystemProviderInterface *AllocateSourceCodeControlSystemInterface()
{
  return new GitProvider;
}

extern "C" Q_DECL_EXPORT void ReleaseSourceCodeControlSystemInterface(SourceCodeControlSystemProviderInterface *p)
{
  delete p;
}
