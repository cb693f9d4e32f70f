#include "EditorBookmarkTable.h"

#include <algorithm>

int EditorBookmarkTable::add(const QString &path, int line, int column, int number, int fill,
                             const QString &lineText)
{
  clear(path, line);
  Mark m;
  m.path = path;
  m.line = line;
  m.column = column;
  m.number = number < 0 ? number : ++sequence_;
  m.fill = fill;
  m.extra = lineText.simplified();
  marks_.append(m);
  return int(marks_.size()) - 1;
}

bool EditorBookmarkTable::clear(const QString &path, int line)
{
  for (int i = 0; i < marks_.size(); ++i) {
    if (marks_[i].path == path && marks_[i].line == line) {
      marks_.removeAt(i);
      return true;
    }
  }
  return false;
}

void EditorBookmarkTable::removeNumber(int number)
{
  const int i = findNumber(number);
  if (i >= 0)
    marks_.removeAt(i);
}

int EditorBookmarkTable::findNumber(int number) const
{
  for (int i = 0; i < marks_.size(); ++i)
    if (marks_[i].number == number)
      return i;
  return -1;
}

QList<EditorBookmarkTable::Mark> EditorBookmarkTable::marksOf(const QString &path) const
{
  QList<Mark> list;
  for (const Mark &m : marks_)
    if (m.path == path)
      list.append(m);
  std::stable_sort(list.begin(), list.end(), [](const Mark &a, const Mark &b) { return a.line < b.line; });
  return list;
}

void EditorBookmarkTable::linesInserted(const QString &path, int b, int count)
{
  for (Mark &m : marks_)
    if (m.path == path && m.line > b)
      m.line += count;
}

void EditorBookmarkTable::linesDeleted(const QString &path, int b, int count)
{
  for (int i = int(marks_.size()) - 1; i >= 0; --i) {
    Mark &m = marks_[i];
    if (m.path != path)
      continue;
    if (m.line > b && m.line < b + count + 1)
      marks_.removeAt(i);
    else if (m.line >= b + count + 1)
      m.line -= count;
  }
}

void EditorBookmarkTable::editorLinesChanged(const QString &path, int line, int delta)
{
  const int b = line - 1;
  if (delta > 0)
    linesInserted(path, b, delta);
  else if (delta < 0)
    linesDeleted(path, b, -delta);
}

int EditorBookmarkTable::nextInDocument(const QString &path, int cursorLine, QString *message) const
{
  const QList<Mark> list = marksOf(path);
  message->clear();
  if (list.isEmpty()) {
    *message = QStringLiteral("No bookmarks in document");
    return -1;
  }
  for (const Mark &m : list)
    if (m.line > cursorLine)
      return m.line;
  *message = QStringLiteral("Search wrapped, now at first bookmark");
  return list.first().line;
}

int EditorBookmarkTable::previousInDocument(const QString &path, int cursorLine, QString *message) const
{
  const QList<Mark> list = marksOf(path);
  message->clear();
  if (list.isEmpty()) {
    *message = QStringLiteral("No bookmarks in document");
    return -1;
  }
  for (int i = int(list.size()) - 1; i >= 0; --i)
    if (list[i].line < cursorLine)
      return list[i].line;
  *message = QStringLiteral("Search wrapped, now at last bookmark");
  return list.last().line;
}
