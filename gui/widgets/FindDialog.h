#pragma once
// The find dialog of the text views that offer a find interface (the logs,
// consoles and terminals): a find field on the editor's find history, the
// editor's find options, and "< Prev" / "Next >" buttons that search the
// view.  The dialog keeps no search state of its own: the text goes into
// the history, the options are the environment settings themselves.

#include "TolmDialog.h"

class FindRegExp;
class QCheckBox;
struct FindParameters;
class FindStringComboBox;
class QComboBox;

// What a find dialog searches: the next match of the pattern from the
// selection (or the cursor), wrapping once; the match is shown and
// selected.  False when there is none.
class FindInterface
{
public:
  virtual ~FindInterface();
  virtual bool findNext(FindRegExp &pattern, bool forward, bool wholeWord) = 0;
};

class FindDialog : public TolmDialog
{
  Q_OBJECT
public:
  FindDialog(FindInterface *target, QWidget *parent = nullptr, const QString &name = QStringLiteral("find-dialog"));

  QComboBox *findField() const { return findField_; }
  FindStringComboBox *findBox() const { return findBox_; }

public slots:
  // Searches forwards (or backwards) for the field's text with the find
  // options; a found text goes into the history, else "String not found".
  bool find(bool forward);
  void findNext() { find(true); }
  void findPrev() { find(false); }
  void findStringChanged(const QString &text);
  void toggleExtension() override;

private:
  QCheckBox *settingBox(const QString &text, const QString &key);
  void updateTitle();

  FindInterface *target_;
  FindStringComboBox *findBox_ = nullptr;
  QComboBox *findField_ = nullptr;
};

// What the find dialogs share: the title of their options panel ("Fin&d
// options:", then, while the panel is concealed, a blank and the options in
// force), and a check box bound to a Boolean find setting, written at once
// when toggled.
QString findOptionsTitle(bool concealed, const FindParameters &params);
QCheckBox *findSettingBox(const QString &text, const QString &key, QWidget *parent);
