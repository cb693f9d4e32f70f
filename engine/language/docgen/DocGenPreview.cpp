// The preview of a document in the outline window, and the outline its
// rendering builds.

#include "DocGen.h"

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
    return QString();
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
