#pragma once
// The editor's find and replace dialog: the find field (and in replace mode
// the replacement field) on the history settings, the three find options
// bound to the editor's find settings, "Replace in selection" when the
// selection spans lines, and the buttons that run the editor's find,
// replace and mark commands.  Each button first adds the fields' texts to
// the histories, so that the command reads what the fields show.

#include "TolmDialog.h"

class CodeEdit;
class FindComboBox;
class QCheckBox;
class QComboBox;
class QPushButton;

class CodeEditFindDialog : public TolmDialog {
  Q_OBJECT
public:
  CodeEditFindDialog(CodeEdit *editor, bool replaceMode, QWidget *parent = nullptr);

  bool replaceMode() const { return replaceMode_; }
  // "Replace in selection" exists and is checked.
  bool replaceInSelection() const;
  QComboBox *findField() const { return findField_; }
  QComboBox *replaceField() const { return replaceField_; }
  FindComboBox *findBox() const { return findBox_; }
  FindComboBox *replaceBox() const { return replaceBox_; }
  QCheckBox *wholeWordBox() const { return wholeWord_; }
  QCheckBox *matchCaseBox() const { return matchCase_; }
  QCheckBox *regExpBox() const { return regExp_; }
  QCheckBox *selectionBox() const { return selection_; }
  QPushButton *nextButton() const { return next_; }
  QPushButton *prevButton() const { return prev_; }
  QPushButton *replaceButton() const { return replace_; }
  QPushButton *replaceAllButton() const { return replaceAll_; }
  QPushButton *markAllButton() const { return markAll_; }

public slots:
  void appendHistory();
  void findNextClicked();
  void findPrevClicked();
  void replaceClicked();
  void replaceAllClicked();
  void markAllClicked();
  void searchStringChanged(const QString &text);
  void updateButtons();
  void modeChanged();
  void toggleExtension() override;
  // "Fin&d options:" with the options in force while concealed.
  void updateTitle();

signals:
  void findNext();
  void findPrev();
  void replace();
  void replaceAll();
  void markAll();

private:
  QCheckBox *settingBox(const QString &text, const QString &key);
  CodeEdit *editor_;
  bool replaceMode_;
  bool multiLine_ = false;
  FindComboBox *findBox_ = nullptr;
  FindComboBox *replaceBox_ = nullptr;
  QComboBox *findField_ = nullptr;
  QComboBox *replaceField_ = nullptr;
  QCheckBox *wholeWord_ = nullptr;
  QCheckBox *matchCase_ = nullptr;
  QCheckBox *regExp_ = nullptr;
  QCheckBox *selection_ = nullptr;
  QPushButton *next_ = nullptr;
  QPushButton *prev_ = nullptr;
  QPushButton *replace_ = nullptr;
  QPushButton *replaceAll_ = nullptr;
  QPushButton *markAll_ = nullptr;
};
