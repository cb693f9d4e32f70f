#pragma once
// The option page of the editor's colour scheme: start from a built-in
// scheme, then set the colours and font styles of every entry.

#include "EditorColorScheme.h"
#include "PropertyAcceptorInterface.h"

#include <QWidget>

class ColorToolButton;
class QComboBox;
class QToolButton;

class EditorColorSchemeOptions : public QWidget, public PropertyAcceptorInterface {
  Q_OBJECT
public:
  // stored: the value of "Text Editor/Color Scheme V4".
  explicit EditorColorSchemeOptions(const QStringList &stored, QWidget *parent = nullptr);
  // The page of the options dialog, bound to the setting's value: it starts
  // from the stored scheme and writes the working scheme back when the
  // dialog is confirmed.
  EditorColorSchemeOptions(PropertyValue *value, QWidget *parent);
  void apply() override;

  const EditorColorScheme &scheme() const { return scheme_; }
  // The working scheme in its stored form, for the setting.
  QStringList accept() const { return scheme_.write(); }

  QComboBox *schemeCombo() const { return combo_; }
  ColorToolButton *textButton(int entry) const { return rows_[entry].text; }
  ColorToolButton *backgroundButton(int entry) const { return rows_[entry].background; }
  // bit: 0 bold, 1 italic, 2 underline.
  QToolButton *flagButton(int entry, int bit) const { return rows_[entry].flags[bit]; }

public slots:
  void selectColorScheme(int index);
  void updateScheme();

private:
  struct Row {
    ColorToolButton *text = nullptr;
    ColorToolButton *background = nullptr;
    QToolButton *flags[3] = {nullptr, nullptr, nullptr};
  };
  void showScheme();
  EditorColorScheme scheme_;
  Row rows_[EditorColorScheme::Entries];
  QComboBox *combo_;
  bool updating_ = false;
};
