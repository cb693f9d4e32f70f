// The preview of a document in the outline window, and the outline its
// rendering builds.

#include "DocGen.h"

#include "DocGenSourceBrowserCParser.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "SourceBrowserContainer.h"
#include "SourceLineReader.h"

#include <QFileInfo>

QString DocGen::previewText(const QStringList &lines, int cursorLine)
{
  QString text;
  // A code block shows its text as written: no line marks inside it (the
  // mark after the block numbers the lines that follow).
  bool inCode = false;
  for (int i = 0; i < lines.size(); ++i) {
    const QString trimmed = lines[i].trimmed();
    if (inCode && trimmed.startsWith(QLatin1String("\\endcode")))
      inCode = false;
    else if (!inCode) {
      text += QStringLiteral("\\line %1\n").arg(i);
      if (i == cursorLine)
        text += QStringLiteral("\\here ");
      inCode = trimmed.startsWith(QLatin1String("\\code"));
    }
    text += lines[i];
    text += QLatin1Char('\n');
  }
  // Runs of white space become one space, line feeds stay.  This is done
  // directly rather than by protecting the line feeds with a placeholder
  // character, which would turn that character in the text into line feeds.
  // White space next to a line feed is a run of its own: a line of "  x"
  // keeps one space before the x.
  QString result;
  result.reserve(text.size());
  bool space = false;
  for (const QChar c : text) {
    if (c == QLatin1Char('\n')) {
      if (space && !result.isEmpty())
        result += QLatin1Char(' ');
      space = false;
      result += c;
    } else if (c.isSpace()) {
      space = true;
    } else {
      if (space && !result.isEmpty())
        result += QLatin1Char(' ');
      space = false;
      result += c;
    }
  }
  // The ends of the whole text are trimmed of spaces; line feeds stay.
  int begin = 0, end = result.size();
  while (begin < end && result.at(begin) == QLatin1Char(' '))
    ++begin;
  while (end > begin && result.at(end - 1) == QLatin1Char(' '))
    --end;
  return result.mid(begin, end - begin);
}

QString DocGen::preview(int startMode, const QString &path, OutlineModel *outlineModel, int cursorLine,
                        const QStringList *editorLines)
{
  block = BlockNone;
  outputs = nullptr;
  mode = startMode;
  line = -1;
  outputDirectory.clear();
  outline = nullptr;
  for (auto &item : outlineItems)
    item = nullptr;
  docGroups().clear();
  docIndex() = QMap<QString, IndexEntry>();
  const QString name = QFileInfo(path).fileName();
  if (name.section(QLatin1Char('.'), 1) != QLatin1String("dg"))
    return sourcePreview(path, editorLines);
  outline = outlineModel;
  std::unique_ptr<SourceLineReader> reader =
    editorLines ? std::make_unique<SourceLineReader>(*editorLines) : std::make_unique<SourceLineReader>(path);
  QStringList lines;
  QString l;
  while (reader->readLine(l))
    lines << l;
  const QString text = previewText(lines, cursorLine);
  mode = 0;
  const QString rendered = render(text, nullptr);
  outline = nullptr;
  return previewPageHtml(QStringLiteral("DocGen document"), rendered);
}

QString DocGen::sourcePreview(const QString &path, const QStringList *editorLines)
{
  // The documentation comments of a source file, one rendering after the
  // other, in the order of header documentation.
  delete container;
  container = new SourceBrowserContainer;
  QStringList tags;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *v = settings->findPropertyValue(QStringLiteral("Text Editor/FIXME Tags")))
      tags = v->stringListValue();
  if (tags.isEmpty())
    tags << QString();
  DocGenSourceBrowserCParser parser(container, nullptr);
  QStringList lines;
  bool readable = true;
  if (editorLines) {
    lines = *editorLines;
  } else {
    SourceLineReader reader(path);
    readable = reader.isOpen();
    QString l;
    while (reader.readLine(l))
      lines << l;
  }
  QString result;
  if (readable) {
    parser.setText(lines.join(QLatin1Char('\n')));
    parser.parseFile(QFileInfo(path).filePath(), tags);
    const QList<const SourceBrowserObject *> declarations = container->documentationOrder();
    for (const SourceBrowserObject *d : std::as_const(declarations)) {
      if (!d->comment.startsWith(QLatin1Char('!')))
        continue;
      body.clear();
      if (!result.isEmpty())
        result += QLatin1String("<hr/>");
      result += renderEntity(d);
    }
  }
  body.clear();
  delete container;
  container = nullptr;
  return result;
}

void DocGen::ensureOutlinePath(int depth)
{
  if (!outline)
    return;
  for (int d = 0; d <= depth && d < 10; ++d)
    if (!outlineItems[d]) {
      outlineItems[d] = outline->addRow(d == 0 ? nullptr : outlineItems[d - 1], OutlineModel::DocGenRow,
                                        OutlinePhantom, QStringLiteral("*** PHANTOM ***"), -1);
    }
}

void DocGen::outlineStep(int step, const QString &text)
{
  if (!outline)
    return;
  const int L = level;
  const auto clear = [this](int from) {
    for (int d = qMax(0, from); d < 10; ++d)
      outlineItems[d] = nullptr;
  };
  const auto add = [this, &text](int parentDepth, int kind, int depth) {
    OutlineModel::Row *parent = parentDepth >= 0 && parentDepth < 10 ? outlineItems[parentDepth] : nullptr;
    OutlineModel::Row *row = outline->addRow(parent, OutlineModel::DocGenRow, kind, text.simplified(), line);
    if (depth >= 0 && depth < 10)
      outlineItems[depth] = row;
  };
  switch (step) {
  case StepPage:
    for (int d = L + 1; d <= L + 4 && d < 10; ++d)
      outlineItems[d] = nullptr;
    ensureOutlinePath(L - 1);
    add(L - 1, OutlinePage, L);
    break;
  case StepSection:
    if (L <= 7)
      clear(L + 2);
    ensureOutlinePath(L);
    add(L, OutlineSection, L + 1);
    break;
  case StepSubsection:
    if (L <= 6)
      clear(L + 3);
    ensureOutlinePath(L + 1);
    add(L + 1, OutlineSection, L + 2);
    break;
  case StepTask:
  case StepSide: {
    int D = -1;
    for (int d : {L + 3, L + 2, L + 1, L})
      if (d >= 0 && d < 10 && outlineItems[d]) {
        D = d;
        break;
      }
    if (D < 0)
      return;
    if (step == StepTask) {
      if (outlineItems[D]->kind == OutlineTask)
        --D;
    } else {
      while (D >= 0 && (outlineItems[D]->kind == OutlineTask || outlineItems[D]->kind == OutlineSide))
        --D;
    }
    if (D < 0 || !outlineItems[D])
      return;
    add(D, step == StepTask ? OutlineTask : OutlineSide, D + 1);
    break;
  }
  case StepHere:
    for (int d = qMin(L, 9); d >= 0; --d)
      if (outlineItems[d])
        outlineItems[d]->open = true;
    break;
  }
}
