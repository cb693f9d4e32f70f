#pragma once

#include <QList>
#include <QString>

// The editor bookmarks of the workspace: marked lines of files, each with a
// fill and a number (-1 to -9 for the numbered bookmarks 1 to 9, else a
// growing sequence number).  The table keeps the lines right while the
// files are edited and answers the moves within one document.
class EditorBookmarkTable
{
public:
  struct Mark
  {
    QString path;
    int line = -1;   // counted from 0
    int column = -1;
    int number = 0;
    int fill = 0;
    QString extra;   // the marked line's text, white space simplified
  };

  const QList<Mark> &marks() const { return marks_; }
  // Adds a mark, replacing one at the same line; a number that is not
  // negative is replaced by the next sequence number.  Returns its index.
  int add(const QString &path, int line, int column, int number, int fill, const QString &lineText = QString());
  bool clear(const QString &path, int line);
  void removeNumber(int number);
  int findNumber(int number) const; // index or -1
  void removeAt(int index) { marks_.removeAt(index); }
  void setFill(int index, int fill) { marks_[index].fill = fill; }

  // The marks of one file, by line.
  QList<Mark> marksOf(const QString &path) const;

  // Edits reported by an editor: after line b (0-based) count lines were
  // inserted, or the count lines after b were deleted.
  void linesInserted(const QString &path, int b, int count);
  void linesDeleted(const QString &path, int b, int count);
  // The editor's report: line counted from 1, delta lines inserted (> 0) or
  // removed (< 0).
  void editorLinesChanged(const QString &path, int line, int delta);

  // Moves within a document from the cursor line: the target line, and a
  // message when the move wrapped ("" otherwise); -1 and "No bookmarks in
  // document" when the file has none.
  int nextInDocument(const QString &path, int cursorLine, QString *message) const;
  int previousInDocument(const QString &path, int cursorLine, QString *message) const;

private:
  QList<Mark> marks_;
  int sequence_ = 0;
};
