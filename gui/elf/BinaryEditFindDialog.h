#pragma once
// The binary editor's find dialog: a text string or a hexadecimal value
// (one byte, or an even number of digits searched as a byte string).

#include <QDialog>

#include <functional>

class BinaryEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

class BinaryEditFindDialog : public QDialog
{
  Q_OBJECT
public:
  explicit BinaryEditFindDialog(BinaryEdit *editor, QWidget *parent = nullptr);
  QLineEdit *field() const { return field_; }
  QRadioButton *textButton() const { return text_; }
  QRadioButton *hexButton() const { return hex_; }
  QLabel *label() const { return label_; }

  // The answer of the warning boxes in tests.
  static void setWarningHandler(std::function<void(const QString &caption, const QString &text)> handler);

public slots:
  void upDateSearchType();
  void findNext();

private:
  void warn(const QString &text);
  BinaryEdit *editor_;
  QLineEdit *field_;
  QLabel *label_;
  QRadioButton *text_;
  QRadioButton *hex_;
};
