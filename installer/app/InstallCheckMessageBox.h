#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

// The installer's question: a picture, a bold message, a detail and one
// button for each code of the set (CheckButton); the result is the code of
// the button pressed, 0 when the window was closed.
class InstallCheckMessageBox : public QDialog
{
  Q_OBJECT

public:
  InstallCheckMessageBox(const QString &message, const QString &detail, int buttons, int defaultButton,
                         QWidget *parent);

public slots:
  void buttonClicked(int code);
};

// Asks through InstallCheckMessageBox.  With MORVALEN_ANSWER_MESSAGE_BOXES
// set (a scripted run), the question is written to standard error and the
// code given there answers it when the set has it, else the default.
// Tests answer questions in process through this; null restores the box.
void setAskUserAnswerer(std::function<int(const QString &, const QString &, int, int)> answerer);
int askUser(const QString &message, const QString &detail, int buttons, int defaultButton);
int askUserAll(const QString &message, const QString &detail, int defaultButton);
// Makes askUser the answer to every question of the installer's items, and
// InstallFindFileDialog the way missing source files are found.
void installInstallerQuestions();

// Asks where a missing file, the installation folder or the product folder
// is; the folder kinds change SrcDir or DestDir as the user types.
class InstallFindFileDialog : public QDialog
{
  Q_OBJECT

public:
  enum Kind
  {
    File,
    InstallationFolder,
    ProductFolder
  };

  InstallFindFileDialog(QWidget *parent, const QString &path);

  QString path() const { return path_; }
  Kind kind() const { return kind_; }
  QLineEdit *lineEdit() const { return edit_; }

public slots:
  void onBrowse();
  void onOk();
  void onCancel();
  void textChanged(const QString &text);

private:
  QString path_;
  Kind kind_;
  QLineEdit *edit_;
};
