#pragma once
// The system's font chooser: family, style and size columns (an edit above
// a list each), strike-out and underline, a sample and a script chooser.

#include "TolmDialog.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class TolmComboBox;
class TolmLineEdit;
class TolmListBox;

class FontDialog : public TolmDialog {
  Q_OBJECT
  Q_PROPERTY(QFont font READ font WRITE setFont)
public:
  FontDialog(bool fixedPitchOnly = false, QWidget *parent = nullptr, const QString &name = QString(),
             bool acceptOnOk = true);
  ~FontDialog() override;

  static QFont getFont(bool *ok, const QFont &initial, bool fixedPitchOnly = false, QWidget *parent = nullptr);
  static QFont getFont(bool *ok, bool fixedPitchOnly = false, QWidget *parent = nullptr);

  QFont font() const;
  void setFont(const QFont &font);

  TolmLineEdit *familyEdit() const { return familyEdit_; }
  TolmListBox *familyList() const { return familyList_; }
  TolmListBox *styleList() const { return styleList_; }
  TolmListBox *sizeList() const { return sizeList_; }
  TolmLineEdit *sizeEdit() const { return sizeEdit_; }
  QLineEdit *sampleEdit() const { return sample_; }
  QCheckBox *strikeOutBox() const { return strikeOut_; }
  QCheckBox *underlineBox() const { return underline_; }
  QStringList familyNames() const { return familyNames_; }

public slots:
  void familyHighlighted(int row);
  void familyHighlighted(const QString &family);
  void scriptHighlighted(int index);
  void scriptHighlighted(const QString &script);
  void styleHighlighted(const QString &style);
  void sizeHighlighted(const QString &size);
  void sizeChanged(const QString &size);
  void updateSample();
  void emitSelectedFont();

signals:
  void fontSelected(const QFont &font);
  void fontHighlighted(const QFont &font);

protected:
  virtual void updateFamilies();
  virtual void updateStyles();
  virtual void updateSizes();
  virtual void updateScripts();
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TolmLineEdit *familyEdit_, *styleEdit_, *sizeEdit_;
  TolmListBox *familyList_, *styleList_, *sizeList_;
  QCheckBox *strikeOut_, *underline_;
  QLineEdit *sample_;
  TolmComboBox *scriptCombo_;
  QString family_, script_, style_, size_;
  QStringList familyNames_, scriptNames_;
  QList<int> scriptNumbers_;
  bool fixedPitchOnly_;
};
