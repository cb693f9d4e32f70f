#include "SourceFormatter.h"

#include "HostPlatform.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>


namespace {

// A YAML single-quoted scalar: a quote inside is written twice, so no text
// can end the string early and add options of its own.
QString quoted(const QString &text)
{
  QString t = text;
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

const QStringList &SourceFormatter::optionKeys()
{
  static const QStringList keys = {
    QStringLiteral("Text Editor/Formatting/AccessModifierOffset"),
    QStringLiteral("Text Editor/Formatting/AlignAfterOpenBracket"),
    QStringLiteral("Text Editor/Formatting/AlignConsecutiveAssignments "),
    QStringLiteral("Text Editor/Formatting/AlignEscapedNewlinesLeft"),
    QStringLiteral("Text Editor/Formatting/AlignOperands"),
    QStringLiteral("Text Editor/Formatting/AlignTrailingComments"),
    QStringLiteral("Text Editor/Formatting/AllowAllParametersOfDeclarationOnNextLine"),
    QStringLiteral("Text Editor/Formatting/AllowShortBlocksOnASingleLine"),
    QStringLiteral("Text Editor/Formatting/AllowShortCaseLabelsOnASingleLine"),
    QStringLiteral("Text Editor/Formatting/AllowShortFunctionsOnASingleLine"),
    QStringLiteral("Text Editor/Formatting/AllowShortIfStatementsOnASingleLine"),
    QStringLiteral("Text Editor/Formatting/AllowShortLoopsOnASingleLine"),
    QStringLiteral("Text Editor/Formatting/AlwaysBreakAfterDefinitionReturnType"),
    QStringLiteral("Text Editor/Formatting/AlwaysBreakBeforeMultilineStrings"),
    QStringLiteral("Text Editor/Formatting/AlwaysBreakTemplateDeclarations"),
    QStringLiteral("Text Editor/Formatting/BinPackArguments"),
    QStringLiteral("Text Editor/Formatting/BinPackParameters"),
    QStringLiteral("Text Editor/Formatting/BreakBeforeBinaryOperators"),
    QStringLiteral("Text Editor/Formatting/BreakBeforeBraces"),
    QStringLiteral("Text Editor/Formatting/BreakBeforeTernaryOperators"),
    QStringLiteral("Text Editor/Formatting/BreakConstructorInitializersBeforeComma"),
    QStringLiteral("Text Editor/Formatting/ColumnLimit"),
    QStringLiteral("Text Editor/Formatting/CommentPragmas"),
    QStringLiteral("Text Editor/Formatting/ConstructorInitializerAllOnOneLineOrOnePerLine"),
    QStringLiteral("Text Editor/Formatting/ConstructorInitializerIndentWidth"),
    QStringLiteral("Text Editor/Formatting/ContinuationIndentWidth"),
    QStringLiteral("Text Editor/Formatting/Cpp11BracedListStyle"),
    QStringLiteral("Text Editor/Formatting/DerivePointerBinding"),
    QStringLiteral("Text Editor/Formatting/ForEachMacros"),
    QStringLiteral("Text Editor/Formatting/IndentCaseLabels"),
    QStringLiteral("Text Editor/Formatting/IndentWidth"),
    QStringLiteral("Text Editor/Formatting/IndentWrappedFunctionNames"),
    QStringLiteral("Text Editor/Formatting/KeepEmptyLinesAtTheStartOfBlocks"),
    QStringLiteral("Text Editor/Formatting/MaxEmptyLinesToKeep"),
    QStringLiteral("Text Editor/Formatting/NamespaceIndentation"),
    QStringLiteral("Text Editor/Formatting/PenaltyBreakBeforeFirstCallParameter"),
    QStringLiteral("Text Editor/Formatting/PenaltyBreakComment"),
    QStringLiteral("Text Editor/Formatting/PenaltyBreakFirstLessLess"),
    QStringLiteral("Text Editor/Formatting/PenaltyBreakString"),
    QStringLiteral("Text Editor/Formatting/PenaltyExcessCharacter"),
    QStringLiteral("Text Editor/Formatting/PenaltyReturnTypeOnItsOwnLine"),
    QStringLiteral("Text Editor/Formatting/PointerAlignment"),
    QStringLiteral("Text Editor/Formatting/SpaceAfterCStyleCast"),
    QStringLiteral("Text Editor/Formatting/SpaceBeforeAssignmentOperators"),
    QStringLiteral("Text Editor/Formatting/SpaceBeforeParens"),
    QStringLiteral("Text Editor/Formatting/SpaceInEmptyParentheses"),
    QStringLiteral("Text Editor/Formatting/SpacesBeforeTrailingComments"),
    QStringLiteral("Text Editor/Formatting/SpacesInAngles"),
    QStringLiteral("Text Editor/Formatting/SpacesInCStyleCastParentheses"),
    QStringLiteral("Text Editor/Formatting/SpacesInContainerLiterals"),
    QStringLiteral("Text Editor/Formatting/SpacesInParentheses"),
    QStringLiteral("Text Editor/Formatting/SpacesInSquareBrackets"),
    QStringLiteral("Text Editor/Formatting/Standard"),
    QStringLiteral("Text Editor/Formatting/TabWidth"),
    QStringLiteral("Text Editor/Formatting/UseTab"),
  };
  return keys;
}

QString SourceFormatter::styleArgument(const Options &options)
{
  QStringList entries;
  for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
    if (!it.key().startsWith(keyPrefix()))
      continue;
    const QString name = it.key().mid(keyPrefix().size());
    const Option &o = it.value();
    switch (o.type) {
    case Boolean:
      entries << name + (o.value == QLatin1String("true") ? QLatin1String(": true") : QLatin1String(": false"));
      break;
    case Integer:
      entries << name + QLatin1String(": ") + QString::number(o.value.toLongLong());
      break;
    case String:
      entries << name + QLatin1String(": ") + quoted(o.value);
      break;
    case Enumeration:
      entries << name + QLatin1String(": ") + o.value;
      break;
    case StringList: {
      QStringList items;
      for (const QString &i : o.items)
        items << quoted(i);
      entries << name + QLatin1String(": [") + items.join(QLatin1String(", ")) + QLatin1Char(']');
      break;
    }
    }
  }
  return QLatin1String("-style={") + entries.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString SourceFormatter::linesArgument(int firstLine, int lastLine, int lastColumn)
{
  const int end = lastColumn == 0 && lastLine > firstLine ? lastLine : lastLine + 1;
  return QStringLiteral("-lines=%1:%2").arg(firstLine + 1).arg(end);
}

QString SourceFormatter::defaultProgram()
{
  const QString installed = installDirectory() + QStringLiteral("/llvm/bin/clang-format");
  if (!installDirectory().isEmpty() && QFileInfo(installed).isExecutable())
    return installed;
  for (const char *name : {"clang-format-14", "clang-format"}) {
    const QString found = QStandardPaths::findExecutable(QLatin1String(name));
    if (!found.isEmpty())
      return found;
  }
  return installed;
}

SourceFormatter::Result SourceFormatter::run(const QString &program, const Options &options, const QString &filePath,
                                             bool hasSelection, int firstLine, int lastLine, int lastColumn,
                                             const QString &workingDirectory)
{
  Result r;
  QStringList arguments{styleArgument(options), QFileInfo(filePath).absoluteFilePath()};
  if (hasSelection)
    arguments << linesArgument(firstLine, lastLine, lastColumn);
  QProcess p;
  if (!workingDirectory.isEmpty())
    p.setWorkingDirectory(workingDirectory);
  p.start(program, arguments);
  if (!p.waitForStarted(30000)) {
    r.errors << QStringLiteral("%1: %2").arg(program, p.errorString());
    return r;
  }
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished(5000);
    r.errors << QStringLiteral("%1: did not finish").arg(program);
    return r;
  }
  const QByteArray out = p.readAllStandardOutput();
  const QString err = QString::fromLocal8Bit(p.readAllStandardError());
  for (const QString &l : err.split(QLatin1Char('\n')))
    if (!l.trimmed().isEmpty())
      r.errors << l;
  if (p.exitStatus() != QProcess::NormalExit)
    r.errors << QStringLiteral("%1 crashed").arg(program);
  else if (p.exitCode() != 0)
    r.errors << QStringLiteral("%1 exited with status %2").arg(program).arg(p.exitCode());
  if (!r.errors.isEmpty())
    return r;
  r.ok = true;
  r.text = QString::fromUtf8(out);
  return r;
}

QStringList SourceFormatter::styleNames(const QString &stylesFile)
{
  QStringList names;
  QFile f(stylesFile);
  QDomDocument doc;
  if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
    return names;
  for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    names << e.attribute(QStringLiteral("name"));
  return names;
}

bool SourceFormatter::applyStyle(const QString &stylesFile, const QString &styleName, Options &options,
                                 const Options &defaults)
{
  QFile f(stylesFile);
  QDomDocument doc;
  if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
    return false;
  QDomElement style;
  for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (e.attribute(QStringLiteral("name")) == styleName) {
      style = e;
      break;
    }
  if (style.isNull())
    return false;
  for (auto it = options.begin(); it != options.end(); ++it) {
    if (!it.key().startsWith(keyPrefix()))
      continue;
    const QString a = it.key().mid(keyPrefix().size());
    if (!style.hasAttribute(a)) {
      if (defaults.contains(it.key()))
        it.value() = defaults.value(it.key());
      continue;
    }
    const QString v = style.attribute(a);
    if (it->type == Boolean)
      it->value = v == QLatin1String("true") ? QStringLiteral("true") : QStringLiteral("false");
    else if (it->type == StringList)
      it->items = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
    else
      it->value = v;
  }
  return true;
}
