#include "ExportBuilder.h"

#include "DiagnosticParser.h"
#include "Idler.h"
#include "Path.h"
#include "ProjectSystem.h"
#include "SystemMacros.h"
#include "TolmBuilder.h"

#include <QDir>
#include <QFileInfo>

ExportBuilder::ExportBuilder(DiagnosticParser *parser) : parser_(parser)
{
  // The build hands every command to this builder and writes nothing.
  runsEveryCommand = true;
  showsOnly = true;
}

ExportBuilder::~ExportBuilder() = default;

QString ExportBuilder::shellQuoted(const QString &word)
{
  QString text = word;
  text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void ExportBuilder::runCommand(const QString &workingDirectory, const QStringList &arguments, const QString &outputFile)
{

  if (workingDirectory != currentDirectory) {
    lines.append(QStringLiteral("cd ") + shellQuoted(normalisePath(workingDirectory)));
    currentDirectory = workingDirectory;
  }
  if (arguments.isEmpty())
    return;
  // The build makes the directories of its outputs itself; the script has
  // to make them too.
  if (!outputFile.isEmpty()) {
    const QString directory =
      normalisePath(QFileInfo(QDir(workingDirectory).absoluteFilePath(outputFile)).absolutePath());
    if (!madeDirectories_.contains(directory)) {
      madeDirectories_.insert(directory);
      lines.append(QStringLiteral("mkdir -p ") + shellQuoted(directory));
    }
  }
  QStringList words = arguments;
  QString directory = installationDirectory;
  if (directory.isEmpty() && SystemMacros::instance())
    directory = SystemMacros::instance()->systemMacro(QStringLiteral("TolmDir"));
  const QString tool = TolmBuilder::installedTool(directory, words[0]);
  if (!tool.isEmpty())
    words[0] = tool;
  words[0] = normalisePath(words[0]);
  QStringList quotedWords;
  for (const QString &word : words)
    quotedWords.append(shellQuoted(word));
  lines.append(quotedWords.join(QLatin1Char(' ')));
}

void ExportBuilder::startCommand(const QString &workingDirectory, const QStringList &arguments,
                                 const QString &outputFile)
{
  runCommand(workingDirectory, arguments, outputFile);
}

void ExportBuilder::error(const QString &text)
{
  // A comment, so that the script still runs.
  const QStringList parts = text.split(QLatin1Char('\n'));
  lines.append(QStringLiteral("# ERROR occurred ") + parts.first());
  for (int i = 1; i < parts.size(); ++i)
    lines.append(QStringLiteral("# ") + parts[i]);
}

QStringList exportBuild(ProjectSystem &system, ProjectElement *node, const QString &configuration,
                        bool disableUnity, const QString &installationDirectory)
{
  ExportBuilder builder;
  builder.installationDirectory = installationDirectory;
  Builder *builders[1] = {&builder};
  Idler quiet;
  // 0x400: no unity builds.
  const int flags = disableUnity ? 0x400 : 0;
  system.build(node, configuration, 1, builders, &quiet, flags, true, false);
  return builder.lines;
}
