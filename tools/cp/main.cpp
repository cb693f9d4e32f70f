// cp: the copy command of project builds.  A plain copy keeps the bytes,
// the times and the mode (less the umask); a text copy expands $(macro)
// references and #include "file" directives line by line.
#include "CpArgParse.h"
#include "FileUtilities.h"
#include "Path.h"
#include "ProductIdentity.h"
#include "SystemMacros.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The deepest nesting of included files: a file at this depth may still
// include one.
const int maximumIncludeDepth = 64;
// A line whose expansion has not settled after this many rounds refers to
// itself.
const int maximumExpansionRounds = 1000;

void usage()
{
  printReleaseBanner("cp");
  fputs("Usage: cp [option] source... destination\n"
        "\n"
        "  -D macro=value         Define macro\n"
        "  -M macro=file          Define 'macro' as contents of 'file'\n"
        "  -help                  Print options help\n"
        "  -expandmacros          Copy file as text file and expand macros\n"
        "  -includes              Copy file as text file and process #include directives\n"
        "  -makedir               Create destination directory if it doesn't exist\n"
        "  -verbose               Produce verbose output\n"
        "\n",
        stderr);
}

// The message of the failure that ends the run.
struct Failure
{
  std::string message;
};

QByteArray local(const QString &text)
{
  return text.toLocal8Bit();
}

class TextCopy
{
public:
  TextCopy(const SystemMacros &table, const SystemMacros::MacroMap &map, bool expand)
    : macros(table), map(map), expand(expand)
  {
  }

  // Copies the input to the output line by line; every line ends with one
  // line feed.
  void copyTextFile(QFile &input, QFile &output, bool includes, int depth);

private:
  QByteArray expandLine(const QByteArray &line) const;
  bool include(const QByteArray &line, QFile &output, int depth);

  const SystemMacros &macros;
  const SystemMacros::MacroMap &map;
  bool expand;
};

QByteArray TextCopy::expandLine(const QByteArray &line) const
{
  if (!line.contains('$'))
    return line;
  const Failure endless{"cp failed: macro expansion does not end in \"" + std::string(line.constData()) + "\"\n"};
  // Taken one character per byte: the $(name) syntax is ASCII, so the text
  // keeps the bytes of whatever encoding the locale uses.
  QString text = QString::fromLatin1(line);
  for (int round = 0;; ++round) {
    const QString next = macros.expandMacros(map, text, false, false);
    if (next == text)
      break;
    if (round >= maximumExpansionRounds)
      throw endless;
    text = next;
  }
  // The expansion leaves a text that grew too long as it was; a reference
  // to a defined macro that is still there shows that.
  for (auto it = map.constBegin(); it != map.constEnd(); ++it)
    if (text.contains(QLatin1String("$(") + it.key() + QLatin1Char(')')) ||
        text.contains(QLatin1String("$(") + it.key() + QLatin1Char(':')))
      throw endless;
  return text.toLatin1();
}

bool TextCopy::include(const QByteArray &line, QFile &output, int depth)
{
  const int directive = line.indexOf("#include");
  if (directive < 0)
    return false;
  const int open = line.indexOf('"', directive + 8);
  if (open < 0)
    return false;
  const int close = line.indexOf('"', open + 1);
  if (close < 0)
    return false;
  if (depth > maximumIncludeDepth)
    throw Failure{"cp failed: #include recursion depth exceeded\n"};

  const QByteArray name = line.mid(open + 1, close - open - 1);
  const QString path = QFile::decodeName(name);
  const QString cwd = QDir::currentPath();
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  const QString last = slash < 0 ? path : path.mid(slash + 1);
  if (slash >= 0 && !changeDirectory(slash == 0 ? QStringLiteral("/") : path.left(slash)))
    throw Failure{"cp failed: can't read from \"" + std::string(name.constData()) + "\" \n"};
  QFile included(last);
  if (!included.open(QIODevice::ReadOnly))
    throw Failure{"cp failed: can't read from \"" + std::string(name.constData()) + "\" \n"};
  copyTextFile(included, output, true, depth + 1);
  included.close();
  changeDirectory(cwd);
  return true;
}

void TextCopy::copyTextFile(QFile &input, QFile &output, bool includes, int depth)
{
  const QByteArray text = input.readAll();
  int at = 0;
  while (at < text.size()) {
    int end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
      ++end;
    const QByteArray line = text.mid(at, end - at);
    if (end == text.size())
      at = end;
    else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      at = end + 2;
    else
      at = end + 1;

    if (includes && include(line, output, depth))
      continue;
    output.write(expand ? expandLine(line) : line);
    output.write("\n", 1);
  }
}

bool sameFile(const QString &a, const QString &b)
{
  struct stat sa, sb;
  return stat(local(a).constData(), &sa) == 0 && stat(local(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int run(int argc, char **argv, const SystemMacros &macros)
{
  ErrorChannel errors(argv[0], std::cerr);
  CpArgParse options(errors, usage);
  bool expandMacros = false, includes = false, makeDirectory = false, verbose = false;
  options.addDefinitionOptions();
  options.addHelp();
  options.addFlag("-expandmacros", &expandMacros);
  options.addFlag("-includes", &includes);
  options.addFlag("-makedir", &makeDirectory);
  options.addFlag("-verbose", &verbose);
  const int status = options.parseCommandLine(argc, argv, 2);
  if (status >= 0)
    return status;

  QStringList sources;
  for (int i = 0; i + 1 < options.positional.size(); ++i) {
    const QString &word = options.positional[i];
    if (word.contains(QLatin1Char('*')) || word.contains(QLatin1Char('?'))) {
      QList<Path> matches;
      expandWildcards(Path(word), matches);
      for (const Path &match : matches)
        sources.append(match.toString());
    } else {
      sources.append(word);
    }
  }
  QString destination = options.positional.last();
  bool toDirectory = false;
  if (destination.endsWith(QLatin1Char('/'))) {
    destination.chop(1);
    toDirectory = true;
  } else {
    toDirectory = QFileInfo(destination).isDir();
  }
  if (makeDirectory)
    createDirectoryPath(toDirectory ? destination : QFileInfo(destination).path());

  const bool text = expandMacros || includes;
  const SystemMacros::MacroMap map = SystemMacros::macrosFromList(options.definitions);
  for (const QString &source : sources) {
    const QString target =
      toDirectory ? destination + QLatin1Char('/') + source.section(QLatin1Char('/'), -1) : destination;
    // Removing the target first would destroy a source that is the target.
    if (sameFile(source, target))
      throw Failure{"cp failed: can't copy \"" + std::string(local(source)) + "\" to \"" +
                    std::string(local(target)) + "\"\n"};
    // A source that can't be read fails before the target is removed: the
    // target an earlier copy made is not lost for a copy that can't be made.
    QFile probe(source);
    if (QFileInfo(source).isDir() || !probe.open(QIODevice::ReadOnly)) {
      if (text)
        throw Failure{"cp failed: can't read from \"" + std::string(local(source)) + "\" \n"};
      throw Failure{"cp failed: can't copy \"" + std::string(local(source)) + "\" to \"" +
                    std::string(local(target)) + "\"\n"};
    }
    probe.close();
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
      removeFile(target);
    if (verbose) {
      printf("Copying %s to %s\n", local(source).constData(), local(target).constData());
      fflush(stdout);
    }
    if (text) {
      QFile input(source);
      if (QFileInfo(source).isDir() || !input.open(QIODevice::ReadOnly))
        throw Failure{"cp failed: can't read from \"" + std::string(local(source)) + "\" \n"};
      QFile output(target);
      if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure{"cp failed: can't write to \"" + std::string(local(target)) + "\" \n"};
      TextCopy(macros, map, expandMacros).copyTextFile(input, output, includes, 0);
      input.close();
      output.close();
      copyTimesAndMode(source, target);
    } else if (!copyFile(source, target, false)) {
      throw Failure{"cp failed: can't copy \"" + std::string(local(source)) + "\" to \"" +
                    std::string(local(target)) + "\"\n"};
    }
  }
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  SystemMacros macros;
  try {
    return run(argc, argv, macros);
  } catch (const Failure &failure) {
    fflush(stdout);
    fputs(failure.message.c_str(), stderr);
    return 1;
  }
}
