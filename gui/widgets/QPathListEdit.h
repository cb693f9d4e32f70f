#pragma once
// Edits a list of paths (or any strings) as plain text, one a line, under
// an optional caption.

#include <QStringList>
#include <QWidget>

class QLabel;
class QTextEdit;

class QPathListEdit : public QWidget {
  Q_OBJECT
public:
  explicit QPathListEdit(QWidget *parent = nullptr);
  void setLabelText(const QString &text);
  QString labelText() const;
  void setPathList(const QStringList &paths);
  QStringList pathList() const;
  QTextEdit *textEdit() const { return textEdit_; }
  QLabel *label() const { return label_; }

private:
  QLabel *label_;
  QTextEdit *textEdit_;
};
