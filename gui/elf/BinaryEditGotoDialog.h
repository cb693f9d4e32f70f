#pragma once
// The binary editor's go-to dialog: an address counted in hexadecimal, or a
// line counted from 1.

#include <QDialog>

class BinaryEdit;
class QRadioButton;
class SpinBox;

class BinaryEditGotoDialog : public QDialog
{
  Q_OBJECT
public:
  BinaryEditGotoDialog(BinaryEdit *editor, unsigned lastOffset, unsigned lines, QWidget *parent = nullptr);
  SpinBox *spin() const { return spin_; }
  QRadioButton *addressButton() const { return address_; }
  QRadioButton *lineButton() const { return line_; }

public slots:
  void upDateSearchType();
  void gotoValue();

private:
  BinaryEdit *editor_;
  unsigned lastOffset_;
  unsigned lines_;
  SpinBox *spin_;
  QRadioButton *address_;
  QRadioButton *line_;
};
