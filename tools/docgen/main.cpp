// docgen: documents a DocGen document (.dg) or a C header (.h) and writes
// the pages and the contents file.
//
//   docgen [-o dir] [-format html|print] [-preview] [-x name]... [-gui tolm.xml] file
//
// Pages named by the document without a directory are written to the output
// directory.  Problems in the input are printed as "file:line: ..." on the
// standard error; the exit status is 1 when the input or an output file
// can't be used.
#include "DocGen.h"
#include "DocGenSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

int fail(const QString &message)
{
  std::fprintf(stderr, "error: %s\n", message.toLocal8Bit().constData());
  return 1;
}

// A page as the ISO 8859-1 its template declares, characters beyond it as
// character references.  A contents file has no XML declaration, so it is
// read as UTF-8: there every character beyond ASCII is a reference.
QByteArray encoded(const QString &text, bool xml)
{
  const ushort limit = xml ? 128 : 256;
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c.unicode() < limit)
      out += char(c.unicode());
    else
      out += "&#x" + QByteArray::number(c.unicode(), 16) + ';';
  }
  return out;
}

// Where a record goes: bare names into the output directory.  A name that
// would leave the output directory is refused.
bool outputPath(const QString &directory, const QString &recordPath, QString &path)
{
  const QString root = QDir::cleanPath(QDir(directory).absolutePath());
  QString p = QFileInfo(recordPath).isAbsolute() ? recordPath : recordPath;
  if (!QFileInfo(p).isAbsolute() && !p.startsWith(directory + QLatin1Char('/')))
    p = directory + QLatin1Char('/') + p;
  p = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(p));
  if (!p.startsWith(root + QLatin1Char('/')))
    return false;
  path = p;
  return true;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString outputDirectory = QStringLiteral(".");
  QString format = QStringLiteral("html");
  QString gui;
  QString input;
  QStringList excluded;
  int mode = 1;
  for (int i = 1; i < args.size(); ++i) {
    const QString &a = args.at(i);
    auto value = [&](QString &into) {
      if (i + 1 >= args.size())
        return false;
      into = args.at(++i);
      return true;
    };
    QString v;
    if (a == QLatin1String("-o")) {
      if (!value(outputDirectory))
        return fail(QStringLiteral("-o needs a directory"));
    } else if (a == QLatin1String("-format")) {
      if (!value(format) || (format != QLatin1String("html") && format != QLatin1String("print")))
        return fail(QStringLiteral("-format needs html or print"));
    } else if (a == QLatin1String("-preview")) {
      mode = 0;
    } else if (a == QLatin1String("-x")) {
      if (!value(v))
        return fail(QStringLiteral("-x needs a declaration name"));
      excluded << v;
    } else if (a == QLatin1String("-gui")) {
      if (!value(gui))
        return fail(QStringLiteral("-gui needs the GUI definitions file"));
    } else if (a.startsWith(QLatin1Char('-')) || !input.isEmpty()) {
      return fail(QStringLiteral("unexpected argument %1\nusage: docgen [-o dir] [-format html|print] [-preview] "
                                 "[-x name]... [-gui tolm.xml] file.dg|file.h")
                    .arg(a));
    } else {
      input = a;
    }
  }
  if (input.isEmpty())
    return fail(QStringLiteral("usage: docgen [-o dir] [-format html|print] [-preview] [-x name]... [-gui tolm.xml] "
                               "file.dg|file.h"));
  if (!QFileInfo(input).isFile())
    return fail(QStringLiteral("cannot open %1").arg(input));
  if (!gui.isEmpty()) {
    QString error;
    if (!DocGenSystem::instance()->loadGuiDefinitions(gui, error))
      return fail(error);
  }
  if (!QDir().mkpath(outputDirectory))
    return fail(QStringLiteral("cannot create %1").arg(outputDirectory));

  QList<OutputFile> outputs;
  DocGen generator;
  generator.generate(mode, input, outputDirectory, &outputs, format, excluded);
  for (const QString &d : generator.diagnostics)
    std::fprintf(stderr, "%s\n", d.toLocal8Bit().constData());
  int status = 0;
  for (const OutputFile &o : outputs) {
    QString path;
    if (!outputPath(outputDirectory, o.path, path)) {
      std::fprintf(stderr, "error: %s: page name leaves the output directory; not written\n",
                   o.path.toLocal8Bit().constData());
      status = 1;
      continue;
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(encoded(o.content, path.endsWith(QLatin1String(".xml")))) < 0) {
      std::fprintf(stderr, "error: cannot write %s\n", path.toLocal8Bit().constData());
      status = 1;
      continue;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
  }
  return status;
}
