// boxtool: creates, lists, edits and extracts package archives.
#include "FileUtilities.h"
#include "HException.h"
#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "HostPlatform.h"
#include "PackageArchive.h"
#include "PackageDescriptionFile.h"
#include "PackagedSolution.h"
#include "ProductIdentity.h"
#include "SolutionLoadError.h"
#include "SystemMacros.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fnmatch.h>
#include <memory>
#include <vector>
#include <sys/stat.h>

namespace
{
const char toolName[] = "Package Maintainer";

enum Mode
{
  NoMode,
  Create,
  Replace,
  Remove,
  List,
  Files,
  Extract,
  SolutionPackage,
  Info
};

struct Settings
{
  Mode mode = NoMode;
  bool verbose = false;
  bool banner = false;
  bool readOnly = false;
  bool bzip2 = false;
  int level = -1;
  int format = -1;
  QStringList excluded;
  QStringList positional;
};

QByteArray local(const QString &text)
{
  return QFile::encodeName(text);
}

void usage()
{
  printReleaseBanner(toolName);
  fputs("\n"
        "Usage:\n"
        "  boxtool [options] package file...\n"
        "  boxtool -x package output_directory\n"
        "  boxtool -f package file_wildcard\n"
        "  boxtool -t package [file_wildcard]\n"
        "  boxtool -kqr project.kqp [output.kqr]\n"
        "\n"
        "Options:\n"
        "  -c               create new package from files\n"
        "  -compress level  change compression level (0 for none, 9 for maximum)\n"
        "  -d               remove files from package\n"
        "  -exclude path    exclude path from package\n"
        "  -f               output files to stdout\n"
        "  -kqr             create kqr file\n"
        "  -r               replace file in package\n"
        "  -readonly        force all files to have read only attribute\n"
        "  -t               list contents of package\n"
        "  -v               verbose\n"
        "  -V               show version\n"
        "  -x               extract files from package\n"
        "\n"
        "Directories are walked in name order. Hidden names (those beginning with\n"
        "\".\", such as .git) are left out: they hold the state of tools, not package\n"
        "contents. Links are followed; a link that leads back into its own tree, a\n"
        "broken link and anything that is neither a file nor a directory are left out\n"
        "with a warning. Format 2 (-format 2 or -bzip2) keeps directories with their\n"
        "modes, empty ones too; format 1 keeps files only, with a read-only flag for\n"
        "their mode.\n",
        stderr);
}

class ArgumentReader
{
public:
  ArgumentReader(int argc, char **argv) : argc_(argc), argv_(argv) {}
  bool atEnd() const { return next_ >= argc_; }
  QString nextArgument()
  {
    if (atEnd())
      throw HException("argument expected");
    return QString::fromLocal8Bit(argv_[next_++]);
  }

private:
  int argc_;
  char **argv_;
  int next_ = 1;
};

Settings readArguments(int argc, char **argv)
{
  Settings settings;
  ArgumentReader reader(argc, argv);
  while (!reader.atEnd())
  {
    const QString word = reader.nextArgument();
    if (!word.startsWith(QLatin1Char('-')))
    {
      settings.positional.append(word);
      continue;
    }
    const QString name = word.mid(1);
    static const struct
    {
      const char *name;
      Mode mode;
    } modes[] = {{"c", Create}, {"r", Replace}, {"d", Remove},           {"t", List},
                 {"f", Files},  {"x", Extract}, {"kqr", SolutionPackage}, {"info", Info}};
    bool known = false;
    for (const auto &m : modes)
      if (name == QLatin1String(m.name))
      {
        settings.mode = m.mode;
        known = true;
      }
    if (known)
      continue;
    if (name == QLatin1String("v"))
      settings.verbose = true;
    else if (name == QLatin1String("V"))
      settings.banner = true;
    else if (name == QLatin1String("readonly"))
      settings.readOnly = true;
    else if (name == QLatin1String("bzip2"))
      settings.bzip2 = true;
    else if (name == QLatin1String("compress"))
      settings.level = reader.nextArgument().toInt();
    else if (name == QLatin1String("format"))
      settings.format = reader.nextArgument().toInt();
    else if (name == QLatin1String("exclude"))
      settings.excluded.append(reader.nextArgument());
    else
      throw HException(QLatin1String("unknown option ") + name);
  }
  return settings;
}

QStringList sortedEntries(const QDir &dir, QDir::Filters filters)
{
  return dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// A path to add: a file, or a directory (stored where the format can).
struct Collected
{
  QString path;
  bool directory;
};

// The directories of the walk from the argument down to the one being
// read, by device and inode: a link to one of them would walk for ever.
using Ancestors = QList<QPair<dev_t, ino_t>>;

void warn(const QString &text)
{
  fflush(stdout);
  fprintf(stderr, "warning: %s\n", local(text).constData());
}

void collectFiles(const QString &directory, QList<Collected> &files, const QStringList &excluded, Ancestors &ancestors);

// One entry of a walk: links are followed, to files and to directories;
// what cannot be stored is left out with a warning naming it.
void collectEntry(const QString &path, QList<Collected> &files, const QStringList &excluded, Ancestors &ancestors)
{
  struct stat link;
  struct stat target;
  if (lstat(local(path).constData(), &link) != 0)
  {
    warn(path + QLatin1String(" cannot be read, left out"));
    return;
  }
  if (stat(local(path).constData(), &target) != 0)
  {
    warn(QLatin1String("broken link ") + path + QLatin1String(" left out"));
    return;
  }
  if (S_ISDIR(target.st_mode))
  {
    if (ancestors.contains(qMakePair(target.st_dev, target.st_ino)))
    {
      warn(QLatin1String("link ") + path + QLatin1String(" leads back to a directory above it, left out"));
      return;
    }
    files.append({path, true});
    ancestors.append(qMakePair(target.st_dev, target.st_ino));
    collectFiles(path, files, excluded, ancestors);
    ancestors.removeLast();
    return;
  }
  if (!S_ISREG(target.st_mode))
  {
    warn(path + QLatin1String(" is neither a file nor a directory, left out"));
    return;
  }
  files.append({path, false});
}

// Walks a directory depth first in name order (hidden names left out);
// an excluded path is skipped with everything below it.
void collectFiles(const QString &directory, QList<Collected> &files, const QStringList &excluded, Ancestors &ancestors)
{
  const QDir dir(directory);
  for (const QString &name : sortedEntries(dir, QDir::Files | QDir::Dirs | QDir::System))
  {
    const QString path = directory + QLatin1Char('/') + name;
    if (excluded.contains(path))
      continue;
    collectEntry(path, files, excluded, ancestors);
  }
}

void collectArgument(const QString &argument, QList<Collected> &files, const QStringList &excluded)
{
  const QFileInfo info(argument);
  if (info.isFile())
  {
    files.append({argument, false});
    return;
  }
  if (info.isDir())
  {
    Ancestors ancestors;
    collectEntry(QDir::cleanPath(argument), files, excluded, ancestors);
    return;
  }
  const int slash = argument.lastIndexOf(QLatin1Char('/'));
  const QString directory = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : argument.left(slash));
  const QString pattern = argument.mid(slash + 1);
  if (!QFileInfo(directory).isDir())
    throw HException(QLatin1String("can't open ") + argument);
  const QByteArray wildcard = local(pattern);
  for (const QString &name : sortedEntries(QDir(directory), QDir::Files))
    if (fnmatch(wildcard.constData(), local(name).constData(), FNM_PERIOD) == 0)
      files.append({(directory == QLatin1String("/") ? QString() : directory) + QLatin1Char('/') + name, false});
}

// The format the archive is saved in, as save sets it.
int savedVersion(const PackageArchive &archive, const Settings &settings)
{
  if (settings.bzip2)
    return std::max(settings.format >= 0 ? settings.format : archive.version(), 2);
  return settings.format >= 0 ? settings.format : archive.version();
}

// A name as tar -t shows it: control characters, backslashes and what
// the locale cannot print as C escapes, the rest as it is.
QByteArray shownName(const QString &name)
{
  const QByteArray bytes = local(name);
  QByteArray text;
  std::mbstate_t state{};
  for (int i = 0; i < bytes.size();)
  {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    static const char named[] = "\a\b\f\n\r\t\v";
    static const char letters[] = "abfnrtv";
    if (c == '\\')
    {
      text += "\\\\";
      ++i;
      continue;
    }
    if (c != 0 && std::strchr(named, c))
    {
      text += '\\';
      text += letters[std::strchr(named, c) - named];
      ++i;
      continue;
    }
    wchar_t wide = 0;
    const size_t n = std::mbrtowc(&wide, bytes.constData() + i, size_t(bytes.size() - i), &state);
    if (n == 0 || n == size_t(-1) || n == size_t(-2) || !std::iswprint(wint_t(wide)))
    {
      state = std::mbstate_t{};
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", unsigned(c));
      text += octal;
      ++i;
      continue;
    }
    text += bytes.mid(i, int(n));
    i += int(n);
  }
  return text;
}

void save(PackageArchive &archive, const Settings &settings, const QString &package)
{
  const QString temporary = package + QLatin1String(".part");
  try
  {
    int version = -1;
    if (settings.bzip2)
    {
      version = std::max(settings.format >= 0 ? settings.format : archive.version(), 2);
      archive.setAlgorithm(1);
    }
    else if (settings.format >= 0)
      version = settings.format;
    if (version >= 0)
    {
      if (settings.verbose)
        printf("Setting file format to version %d\n", version);
      archive.setVersion(version);
    }
    if (settings.verbose)
    {
      printf("Saving %s\n", local(package).constData());
      fflush(stdout);
    }
    archive.save(temporary, settings.level);
    archive.close();
    if (!moveFile(temporary, package, true))
      throw HException(QLatin1String("cannot move ") + temporary + QLatin1String(" to ") + package);
  }
  catch (...)
  {
    struct stat info;
    if (lstat(local(temporary).constData(), &info) == 0)
      removeFile(temporary);
    throw;
  }
}

void addFiles(PackageArchive &archive, const Settings &settings, const QStringList &arguments, const QString &package)
{
  QList<Collected> files;
  for (const QString &argument : arguments)
    collectArgument(argument, files, settings.excluded);
  // Format 1 has no place for a directory: only its files are stored.
  const bool directories = savedVersion(archive, settings) >= 2;
  for (const Collected &entry : files)
  {
    if (entry.directory && !directories)
      continue;
    if (settings.verbose)
      printf("Adding %s\n", shownName(entry.path).constData());
    if (entry.directory)
    {
      struct stat info;
      if (stat(local(entry.path).constData(), &info) != 0)
        throw HException(QLatin1String("cannot read ") + entry.path);
      archive.addData(QByteArray(), QDateTime::fromSecsSinceEpoch(info.st_mtime), uint32_t(info.st_mode) & 0160777u,
                      entry.path);
      continue;
    }
    PackageArchiveFile *member = archive.addFile(entry.path);
    if (settings.readOnly)
      member->setMode(member->mode() & ~0222u);
  }
  save(archive, settings, package);
}

QString modeText(uint32_t mode)
{
  QString text = S_ISDIR(mode) ? QStringLiteral("d") : S_ISLNK(mode) ? QStringLiteral("l") : QStringLiteral("-");
  const char letters[] = "rwx";
  for (int bit = 8; bit >= 0; --bit)
    text += (mode & (1u << bit)) ? QLatin1Char(letters[(8 - bit) % 3]) : QLatin1Char('-');
  return text;
}

QString dateText(const QDateTime &time)
{
  const QDate date = time.date();
  const QString month = QLocale::system().monthName(date.month(), QLocale::ShortFormat);
  if (date.year() == QDate::currentDate().year())
    return QString::asprintf("%s %2d %02d:%02d", month.toLocal8Bit().constData(), date.day(), time.time().hour(),
                             time.time().minute());
  return QString::asprintf("%s %2d %5d", month.toLocal8Bit().constData(), date.day(), date.year());
}

// The names and layout that extraction refuses, whatever is on disk:
// every name must stay below the directory, occur once and be either a
// file or a directory (never both).  Members are added in archive order.
class LayoutCheck
{
public:
  // The member's path parts below the directory, "." and empty ones left
  // out; throws for a name that leaves the directory or is a file of its
  // own parent, a duplicate, or both a file and a directory.
  QStringList add(const PackageArchiveFile &member)
  {
    const QString name = member.name();
    QStringList clean;
    for (const QString &part : PackageArchive::extractionParts(name))
      if (!part.isEmpty() && part != QLatin1String("."))
        clean.append(part);
    const QString key = clean.join(QLatin1Char('/'));
    const bool isDirectory = S_ISDIR(member.mode());
    if (isDirectory ? files_.contains(key) : directories_.contains(key))
      throw HException(QLatin1String("file name in archive is both a file and a directory: ") + name);
    if (names_.contains(key))
      throw HException(QLatin1String("duplicate file name in archive: ") + name);
    names_.insert(key);
    for (int i = 1; i < clean.size(); ++i)
    {
      const QString parent = clean.mid(0, i).join(QLatin1Char('/'));
      if (files_.contains(parent))
        throw HException(QLatin1String("file name in archive is both a file and a directory: ") + parent);
      directories_.insert(parent);
    }
    (isDirectory ? directories_ : files_).insert(key);
    return clean;
  }

private:
  QSet<QString> names_;       // every member's own name
  QSet<QString> files_;       // the names of members that are files
  QSet<QString> directories_; // directory members and every parent of a name
};

// Listing, writing and extracting read the table one entry at a time, so
// a table of any size takes the memory of one member.  Every member is
// listed as stored; an archive holding a name that would leave the
// directory (which extraction refuses whatever else it holds) is then
// reported as refused and the run fails.
void list(PackageArchive &archive, const QString &package, const QStringList &arguments)
{
  const QString pattern = arguments.value(0).isEmpty() ? QStringLiteral("*") : arguments.value(0);
  int count = 0;
  unsigned long long total = 0;
  QString refusal;
  archive.forEachMember(package, 0, false, [&](const PackageArchiveFile &member) {
    if (refusal.isEmpty())
    {
      try
      {
        PackageArchive::extractionParts(member.name());
      }
      catch (const HException &e)
      {
        refusal = QString::fromUtf8(e.text());
      }
    }
    if (!PackageArchive::matchesWildcard(pattern, member.name()))
      return;
    printf("%s  %8lu  %s  %s\n", local(modeText(member.mode())).constData(), (unsigned long)member.size(),
           local(dateText(member.lastModified())).constData(), shownName(member.name()).constData());
    ++count;
    total += member.size();
  });
  printf("%d Files, %llu Bytes\n", count, total);
  if (!refusal.isEmpty())
    throw HException(QLatin1String("archive refused for extraction: ") + refusal);
}

void writeFiles(PackageArchive &archive, const QString &package, const QStringList &arguments)
{
  const QString pattern = arguments.value(0);
  if (pattern.isEmpty())
    throw HException("wildcard expected");
  archive.forEachMember(package, 0, true, [&](const PackageArchiveFile &member) {
    if (!PackageArchive::matchesWildcard(pattern, member.name()))
      return;
    archive.readContents(&member, [](const char *bytes, long length) {
      if (fwrite(bytes, 1, size_t(length), stdout) != size_t(length))
        throw HException("cannot write to standard output");
    });
  });
  if (fflush(stdout) != 0)
    throw HException("cannot write to standard output");
}

// Reads the whole archive once before anything is written, so that an
// archive that would be refused part way writes nothing at all: the names
// and layout must pass LayoutCheck; nothing on disk may be in a member's
// way (an existing file, a link, a file where a directory goes); and every
// member's contents must read back whole.  The first problem in archive
// order is thrown with the message the extraction would give.
void checkExtraction(PackageArchive &archive, const QString &package, const QString &directory)
{
  LayoutCheck layout;
  archive.forEachMember(package, 0, true, [&](const PackageArchiveFile &member) {
    const QString name = member.name();
    const QStringList clean = layout.add(member);
    const bool isDirectory = S_ISDIR(member.mode());

    // The way down on disk, as extractFile walks it.
    const QString path = directory + QLatin1Char('/') + name;
    QString at = directory;
    for (int i = 0; i < clean.size(); ++i)
    {
      at += QLatin1Char('/') + clean[i];
      struct stat info;
      if (lstat(local(at).constData(), &info) != 0)
        break; // made by the extraction, with everything below it
      const bool last = i == clean.size() - 1;
      // A file is never written over what is there, a directory only
      // goes where a directory is (a link to one is not).
      if (last && !isDirectory)
        throw HException(QLatin1String("cannot overwrite file ") + path);
      if (!S_ISDIR(info.st_mode))
        throw HException(QLatin1String("cannot create output file ") + path);
    }
    // A member whose contents cannot be read stops the run here.
    archive.readContents(&member, [](const char *, long) {});
  });
}

void extract(PackageArchive &archive, const Settings &settings, const QString &package, const QStringList &arguments)
{
  if (arguments.isEmpty())
    throw HException("output directory not specified");
  checkExtraction(archive, package, arguments.first());
  // Directories are made writable while their contents are written; their
  // own modes and times are set at the end, the deepest first.
  std::vector<std::unique_ptr<PackageArchiveFile>> directories;
  archive.forEachMember(package, 0, true, [&](const PackageArchiveFile &member) {
    if (settings.verbose)
      printf("Extracting %s\n", shownName(member.name()).constData());
    archive.extractFile(&member, arguments.first(), false);
    if (S_ISDIR(member.mode()))
      directories.push_back(std::make_unique<PackageArchiveFile>(member.name(), 0, member.mode(), member.lastModified()));
  });
  for (auto it = directories.rbegin(); it != directories.rend(); ++it)
    PackageArchive::finishDirectory(it->get(), arguments.first());
}

void info(PackageArchive &archive)
{
  PackageDescriptionFile description;
  description.load(archive);
  printf("%d,%s,%s,%s,%s\n", archive.version(), description.name().toUtf8().constData(),
         description.version().toUtf8().constData(), description.supportedVersions().toUtf8().constData(),
         description.buildVersion().toUtf8().constData());
}

// The settings are read, never written back, and saved by no timer.
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

QString upToFirstDot(const QString &fileName)
{
  const int dot = int(fileName.indexOf(QLatin1Char('.')));
  return dot < 0 ? fileName : fileName.left(dot);
}

// Opens the solution with the ARM project system and writes the package of
// it and its files, with its description file when there is one.
void packagedSolution(const QStringList &arguments)
{
  const QFileInfo solutionFile(arguments.first());
  const QString output =
      arguments.size() > 1 ? arguments.at(1) : upToFirstDot(solutionFile.fileName()) + QLatin1String(".kqr");
  SystemMacros macros;
  defineTolmMacros(installDirectory());
  setPackagesDirectory(QStringLiteral("$(TolmUserDir)/packages"));
  ARMSarnelEnvironmentSettings settings(new NoSaving);
  settings.setSaveEnabled(false);
  settings.defineSettings();
  ARMProjectSystem system(QStringLiteral("$(TolmDir)/targets/$(PROJECT_TEMPLATE_FILE:project_templates).xml;"
                                         "$(TargetsDir)/*/project_templates*.xml;"
                                         "$(TargetsDir)/*/*/project_templates*.xml"),
                          QStringList(), false);
  system.openSolution(solutionFile.absoluteFilePath(), nullptr, nullptr, nullptr);
  const QString description =
      solutionFile.absolutePath() + QLatin1Char('/') + upToFirstDot(solutionFile.fileName()) + QLatin1String("_package.xml");
  PackagedSolution::packageSolution(system, system.solution(), output,
                                    QFileInfo(description).isFile() ? description : QString());
}

int run(int argc, char **argv)
{
  initInstallDirectories(local(executablePath()).constData(), 1);
  Settings settings = readArguments(argc, argv);
  if (settings.mode == NoMode || settings.positional.isEmpty())
  {
    usage();
    return 1;
  }
  if (settings.banner)
    printReleaseBannerStdout(toolName);
  if (settings.mode == SolutionPackage)
  {
    packagedSolution(settings.positional);
    return 0;
  }

  const QString package = settings.positional.takeFirst();
  PackageArchive archive;
  switch (settings.mode)
  {
  case Create:
    addFiles(archive, settings, settings.positional, package);
    return 0;
  case List:
    list(archive, package, settings.positional);
    return 0;
  case Files:
    writeFiles(archive, package, settings.positional);
    return 0;
  case Extract:
    extract(archive, settings, package, settings.positional);
    return 0;
  default:
    break;
  }
  archive.open(package, 0, 0);
  switch (settings.mode)
  {
  case Replace:
    addFiles(archive, settings, settings.positional, package);
    break;
  case Remove:
    for (const QString &name : settings.positional)
    {
      if (settings.verbose)
        printf("Removing %s\n", shownName(name).constData());
      if (!archive.remove(name))
        fprintf(stderr, "warning: cannot remove %s\n", local(name).constData());
    }
    save(archive, settings, package);
    break;
  case Info:
    info(archive);
    break;
  default:
    break;
  }
  return 0;
}
} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  setlocale(LC_ALL, "");
  try
  {
    return run(argc, argv);
  }
  catch (const HException &e)
  {
    fflush(stdout);
    fprintf(stderr, "error: %s\n", e.text());
  }
  catch (const SolutionLoadError &e)
  {
    // The message alone is a fragment (" does not exist"): the file and
    // line go before it.
    fflush(stdout);
    fprintf(stderr, "error: %s\n", e.text().toLocal8Bit().constData());
  }
  catch (...)
  {
    fflush(stdout);
    fprintf(stderr, "error: caught an unknown exception\n");
  }
  return 1;
}
