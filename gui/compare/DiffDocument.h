#pragma once
// The compare document of the editor area: two file selectors above a
// difference display comparing the two files.

#include <QWidget>

class DiffDisplayWidget;
class FileSelectorComboBox;

class DiffDocument : public QWidget {
  Q_OBJECT
public:
  explicit DiffDocument(QWidget *parent = nullptr, const QString &name = QString());

  DiffDisplayWidget *displayWidget() const { return display_; }
  FileSelectorComboBox *leftSelector() const { return leftSelector_; }
  FileSelectorComboBox *rightSelector() const { return rightSelector_; }
  QString leftFileName() const;
  QString rightFileName() const;

  // A file's text as compared: read whole in text mode and split at line
  // feeds, a final line feed giving a last, empty line.  False when the
  // file cannot be read.
  static bool readLines(const QString &path, QStringList &lines);
  // Both files' texts as compared, read the same way: as UTF-8 when both
  // are UTF-8 text, else both as ISO-8859-1, one character a byte, so that
  // bytes that are no UTF-8 compare as themselves and are not all read as
  // the same replacement character.  The encoding used goes to encoding.
  // False when either file cannot be read.
  static bool readTexts(const QString &leftPath, const QString &rightPath, QStringList &left,
                        QStringList &right, QString &encoding);
  // The encoding the last comparison read the files in ("UTF-8" or
  // "ISO-8859-1"); empty before any.
  QString encoding() const { return encoding_; }

public slots:
  void setLeftFileName(const QString &name);
  void setRightFileName(const QString &name);
  void refresh();
  void recompare();
  void nextDifference();
  void prevDifference();
  void viewSideBySide();
  void viewAboveAndBelow();
  void swapFiles();
  void focusLeftEdit();
  void focusRightEdit();

signals:
  void note(const QString &text);
  void message(const QString &text);

private:
  // Writes the side's lines after a kept change; a file that can't be
  // written (or whose text would not survive it) stays as it was and the
  // comparison shows it again.
  void writeKept(bool left);

  FileSelectorComboBox *leftSelector_;
  FileSelectorComboBox *rightSelector_;
  DiffDisplayWidget *display_;
  QString encoding_;
};
