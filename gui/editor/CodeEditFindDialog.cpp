#include "CodeEditFindDialog.h"

#include "FindComboBox.h"
#include "FindDialog.h"
#include "PropertyHistoryComboBox.h"

#include "CodeEdit.h"
#include "DisclosurePanel.h"
#include "EnvironmentSettings.h"
#include "FindParameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CodeEditFindDialog::CodeEditFindDialog(CodeEdit *editor, bool replaceMode, QWidget *parent)
    : TolmDialog(parent, QStringLiteral("find-dialog"), true), editor_(editor), replaceMode_(replaceMode) {
  CodeEditDocument *d = editor_ ? editor_->document() : nullptr;
  multiLine_ = d && d->hasSelection() && d->selection().first().line != d->selection().last().line;
  setWindowTitle(replaceMode_ ? (multiLine_ ? QStringLiteral("Replace in Selection") : QStringLiteral("Replace"))
                              : QStringLiteral("Find"));

  auto *main = new QVBoxLayout(mainFrame());
  main->setContentsMargins(11, 11, 11, 4);
  main->setSpacing(4);
  auto *findLabel = new QLabel(QStringLiteral("&Find:"), mainFrame());
  findLabel->setObjectName(QStringLiteral("code-edit-find-dialog-find-label"));
  findBox_ = new FindStringComboBox(mainFrame(), QStringLiteral("code-edit-find-dialog-find-combo:flat"));
  findBox_->setFixedWidth(360);
  findField_ = findBox_->comboBox();
  findLabel->setBuddy(findField_);
  main->addWidget(findLabel);
  main->addWidget(findBox_);
  if (replaceMode_) {
    auto *replaceLabel = new QLabel(QStringLiteral("R&eplace with:"), mainFrame());
    replaceLabel->setObjectName(QStringLiteral("code-Edit-find-dialog-replace-label"));
    replaceBox_ = new ReplaceStringComboBox(mainFrame(), QStringLiteral("code-edit-find-dialog-replace-combo:flat"));
    replaceBox_->setFixedWidth(360);
    replaceField_ = replaceBox_->comboBox();
    replaceLabel->setBuddy(replaceField_);
    main->addSpacing(4);
    main->addWidget(replaceLabel);
    main->addWidget(replaceBox_);
  }

  DisclosurePanel *panel = disclosurePanel();
  panel->disclosureWidget()->setButtonAlwaysVisible(true);
  main->addSpacing(6);
  main->addWidget(panel);
  wholeWord_ = settingBox(QStringLiteral("Match &whole word only"), QStringLiteral("Text Editor/Find/Match Whole Word"));
  matchCase_ = settingBox(QStringLiteral("Match &case"), QStringLiteral("Text Editor/Find/Match Case"));
  regExp_ = settingBox(QStringLiteral("Re&gular expression"), QStringLiteral("Text Editor/Find/Use RegExp"));
  for (QCheckBox *box : {wholeWord_, matchCase_, regExp_}) panel->contentLayout()->addWidget(box);
  if (replaceMode_ && multiLine_) {
    selection_ = new QCheckBox(QStringLiteral("Replace in &selection"), panel->contentFrame());
    selection_->setChecked(true);
    connect(selection_, &QCheckBox::toggled, this, &CodeEditFindDialog::updateButtons);
    panel->contentLayout()->addWidget(selection_);
  }
  main->addStretch(1);

  TolmFrame *frame = buttonFrame(true);
  auto *row = new QHBoxLayout(frame);
  row->setContentsMargins(11, 8, 11, 11);
  row->setSpacing(8);
  auto button = [&](const QString &text, const QString &name, void (CodeEditFindDialog::*slot)()) {
    auto *b = new QPushButton(text, frame);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  if (replaceMode_) {
    replaceAll_ = button(QStringLiteral("Replace &All"), QStringLiteral("find-dialog-replace-all"),
                         &CodeEditFindDialog::replaceAllClicked);
    row->addWidget(replaceAll_);
  } else {
    markAll_ = button(QStringLiteral("&Mark All"), QStringLiteral("Mark All"), &CodeEditFindDialog::markAllClicked);
    row->addWidget(markAll_);
  }
  row->addStretch(100);
  prev_ = button(QStringLiteral("< &Prev"), QStringLiteral("find-dialog-prev"), &CodeEditFindDialog::findPrevClicked);
  next_ = button(QStringLiteral("&Next >"), QStringLiteral("find-dialog-find"), &CodeEditFindDialog::findNextClicked);
  next_->setDefault(true);
  row->addWidget(prev_);
  row->addWidget(next_);
  if (replaceMode_) {
    replace_ = button(QStringLiteral("&Replace"), QStringLiteral("find-dialog-replace"), &CodeEditFindDialog::replaceClicked);
    row->addWidget(replace_);
  }

  connect(findField_, &QComboBox::editTextChanged, this, &CodeEditFindDialog::searchStringChanged);
  if (!multiLine_ && editor_) {
    const QString word = editor_->selectionOrWordAtCaret();
    if (!word.isEmpty()) findField_->setEditText(word);
  }
  findField_->lineEdit()->selectAll();
  findField_->setFocus();
  updateTitle();
  modeChanged();
}

QCheckBox *CodeEditFindDialog::settingBox(const QString &text, const QString &key) {
  QCheckBox *box = findSettingBox(text, key, disclosurePanel()->contentFrame());
  connect(box, &QCheckBox::toggled, this, &CodeEditFindDialog::updateTitle);
  return box;
}

void CodeEditFindDialog::toggleExtension() {
  TolmDialog::toggleExtension();
  updateTitle();
}

void CodeEditFindDialog::updateTitle() {
  FindParameters params;
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) params = editorFindParameters(*settings);
  DisclosureWidget *header = disclosurePanel()->disclosureWidget();
  header->setText(findOptionsTitle(header->isConcealed(), params));
}

bool CodeEditFindDialog::replaceInSelection() const { return selection_ && selection_->isChecked(); }

void CodeEditFindDialog::appendHistory() {
  EnvironmentSettings *settings = CodeEdit::findSettings();
  if (!settings) return;
  addHistoryEntry(*settings, QStringLiteral("Text Editor/Find/History"), findField_->currentText(), false);
  if (replaceField_)
    addHistoryEntry(*settings, QStringLiteral("Text Editor/Replace/History"), replaceField_->currentText(), true);
}

void CodeEditFindDialog::findNextClicked() {
  appendHistory();
  modeChanged();
  emit findNext();
}
void CodeEditFindDialog::findPrevClicked() {
  appendHistory();
  modeChanged();
  emit findPrev();
}
void CodeEditFindDialog::replaceClicked() {
  appendHistory();
  modeChanged();
  emit replace();
}
void CodeEditFindDialog::replaceAllClicked() {
  appendHistory();
  modeChanged();
  emit replaceAll();
}
void CodeEditFindDialog::markAllClicked() {
  appendHistory();
  modeChanged();
  emit markAll();
}

void CodeEditFindDialog::modeChanged() { searchStringChanged(findField_->currentText()); }

void CodeEditFindDialog::searchStringChanged(const QString &) {
  if (!editor_) return;
  if (replaceInSelection() && replaceAll_) {
    next_->setDefault(false);
    replaceAll_->setDefault(true);
  }
  updateButtons();
}

void CodeEditFindDialog::updateButtons() {
  const bool hasText = !findField_->currentText().isEmpty();
  const bool editable = editor_ && editor_->document()->canEdit();
  if (replaceInSelection()) {
    next_->setEnabled(false);
    prev_->setEnabled(false);
    if (replace_) replace_->setEnabled(false);
  } else {
    next_->setEnabled(hasText);
    prev_->setEnabled(hasText);
    if (replace_) replace_->setEnabled(hasText && editable);
  }
  if (replaceAll_) replaceAll_->setEnabled(hasText && editable);
  if (markAll_) markAll_->setEnabled(hasText);
}
