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
    if (!run({QStringLiteral("-c"), QStringLiteral("core.quotepath=off"), QStringLiteral("ls-files"),
              QStringLiteral("--"), path}))
      return 1;
    for (const QString &file : std::as_const(output_))
      if (!file.isEmpty())
        record(file).flags |= SourceControlFlags::Reported;
    if (!run({QStringLiteral("-c"), QStringLiteral("core.quotepath=off"), QStringLiteral("status"),
              QStringLiteral("--porcelain=v1"), QStringLiteral("--untracked-files=all"), QStringLiteral("--"), path}))
      return 1;
    for (const QString &line : std::as_const(output_)) {
      if (line.size() < 4)
        continue;
      const QChar x = line.at(0), y = line.at(1);
      QString file = line.mid(3);
      QString from;
      const int arrow = file.indexOf(QLatin1String(" -> "));
      if (arrow >= 0) {
        from = file.left(arrow);
        file = file.mid(arrow + 4);
      }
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
      if (!conflict && (y == QLatin1Char('M') || x == QLatin1Char('M') || y == QLatin1Char('T')))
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
    return run({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), comment, QStringLiteral("--"),
                pathArgument(p)});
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
    if (!run({QStringLiteral("-c"), QStringLiteral("core.quotepath=off"), QStringLiteral("ls-tree"), tree}))
      return false;
    // "<mode> <type> <object>\t<name>", the name C-quoted when it holds
    // a quote, a backslash or a control character.
    for (const QString &entry : std::as_const(output_)) {
      const int tab = entry.indexOf(QLatin1Char('\t'));
      if (tab < 0)
        continue;
      const QString type = entry.section(QLatin1Char(' '), 1, 1);
      const bool directory = type == QLatin1String("tree");
      if (directory == directoriesOnly && (directory || type == QLatin1String("blob")))
        names << unquoted(entry.mid(tab + 1));
    }
    return true;
  }

  // A name as git quotes it: "..." with C escapes, octal bytes of UTF-8.
  static QString unquoted(const QString &name)
  {
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
      return name;
    const QByteArray text = name.mid(1, name.size() - 2).toUtf8();
    QByteArray bytes;
    for (int i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c != '\\' || i + 1 >= text.size()) {
        bytes += c;
        continue;
      }
      c = text[++i];
      if (c >= '0' && c <= '7') {
        int value = 0;
        for (int n = 0; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n, ++i)
          value = value * 8 + (text[i] - '0');
        --i;
        bytes += char(value);
        continue;
      }
      switch (c) {
      case 'a': bytes += '\a'; break;
      case 'b': bytes += '\b'; break;
      case 'f': bytes += '\f'; break;
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      case 't': bytes += '\t'; break;
      case 'v': bytes += '\v'; break;
      default: bytes += c; break;
      }
    }
    return QString::fromUtf8(bytes);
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
