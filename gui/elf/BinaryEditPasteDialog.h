#pragma once
// The choice of a clipboard format for the binary editor's paste.

#include <QDialog>

class TolmComboBox;

class BinaryEditPasteDialog : public QDialog
{
  Q_OBJECT
public:
  BinaryEditPasteDialog(const QStringList &formats, QString *chosen, QWidget *parent = nullptr);
  TolmComboBox *combo() const { return combo_; }

public slots:
  void selectedType();

private:
  TolmComboBox *combo_;
  QString *chosen_;
};
