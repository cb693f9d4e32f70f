#include "FindFilesDialog.h"

#include "FindDialog.h"

#include "CodeEdit.h"
#include "DisclosurePanel.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyCheckBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char *const contexts[] = {"Current Document", "All Open Documents", "Current Project", "Entire Solution",
                                "Single Folder Only", "Folder And Sub-folders"};

QComboBox *historyCombo(QWidget *parent, const QString &name, const QString &key) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) combo->addItems(historyEntries(*settings, key, false));
  return combo;
}
} // namespace

FindFilesDialog::FindFilesDialog(QWidget *parent) : TolmDialog(parent, QStringLiteral("find-in-files-dialog"), true) {
  setWindowTitle(QStringLiteral("Find in Files"));
  auto *main = new QVBoxLayout(mainFrame());
  main->setContentsMargins(11, 11, 11, 4);
  main->setSpacing(4);
  auto *findLabel = new QLabel(QStringLiteral("Fi&nd what:"), mainFrame());
  findLabel->setObjectName(QStringLiteral("find-in-files-dialog-find-label"));
  find_ = historyCombo(mainFrame(), QStringLiteral("find-in-files-dialog-find-string:flat"),
                       QStringLiteral("Find In Files/Find History"));
  find_->setFixedWidth(360);
  findLabel->setBuddy(find_);
  auto *contextLabel = new QLabel(QStringLiteral("&Search In:"), mainFrame());
  context_ = new QComboBox(mainFrame());
  context_->setObjectName(QStringLiteral("find-in-files-dialog-find-context:flat"));
  for (const char *c : contexts) context_->addItem(QString::fromLatin1(c));
  contextLabel->setBuddy(context_);
  if (EnvironmentSettings *settings = CodeEdit::findSettings())
    if (const EnvironmentPropertyValue *v = settings->option(QStringLiteral("Find In Files/Context"))) {
      const int at = context_->findText(settings->value(v));
      context_->setCurrentIndex(at >= 0 ? at : 2);
    }
  main->addWidget(findLabel);
  main->addWidget(find_);
  main->addSpacing(4);
  main->addWidget(contextLabel);
  main->addWidget(context_);

  DisclosurePanel *panel = disclosurePanel();
  main->addSpacing(6);
  main->addWidget(panel);
  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  auto *folderLabel = new QLabel(QStringLiteral("In f&older:"), panel->contentFrame());
  folderLabel->setObjectName(QStringLiteral("find-in-files-dialog-folder-label"));
  folder_ = historyCombo(panel->contentFrame(), QStringLiteral("find-in-files-dialog-folder:flat"),
                         QStringLiteral("Find In Files/Folder History"));
  folder_->setEditText(QString());
  folder_->lineEdit()->setPlaceholderText(QStringLiteral("$(SolutionDir)"));
  folderLabel->setBuddy(folder_);
  auto *typesLabel = new QLabel(QStringLiteral("Look in files matching:"), panel->contentFrame());
  typesLabel->setObjectName(QStringLiteral("find-in-files-dialog-files-label"));
  fileTypes_ = historyCombo(panel->contentFrame(), QStringLiteral("find-in-files-dialog-file-types:flat"),
                            QStringLiteral("Find In Files/File Type"));
  grid->addWidget(folderLabel, 0, 0);
  grid->addWidget(folder_, 0, 1);
  grid->addWidget(typesLabel, 1, 0);
  grid->addWidget(fileTypes_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Using options:"), panel->contentFrame()), 2, 0, Qt::AlignTop);
  auto *boxes = new QVBoxLayout;
  matchCase_ = settingBox(QStringLiteral("Match &case"), QStringLiteral("Find In Files/Match Case"));
  wholeWord_ = settingBox(QStringLiteral("Match &whole word only"), QStringLiteral("Find In Files/Match Whole Word"));
  regExp_ = settingBox(QStringLiteral("Regular &expression"), QStringLiteral("Find In Files/Use RegExp"));
  dependencies_ = settingBox(QStringLiteral("Search &dependencies"), QStringLiteral("Find In Files/Search Dependencies"));
  for (QCheckBox *b : {matchCase_, wholeWord_, regExp_, dependencies_}) boxes->addWidget(b);
  grid->addLayout(boxes, 2, 1);
  grid->setColumnStretch(1, 100);
  panel->contentLayout()->addLayout(grid);
  main->addStretch(1);

  TolmFrame *frame = buttonFrame(true);
  auto *row = new QHBoxLayout(frame);
  row->setContentsMargins(11, 8, 11, 11);
  row->addStretch(100);
  findButton_ = new QPushButton(QStringLiteral("&Find"), frame);
  findButton_->setDefault(true);
  connect(findButton_, &QPushButton::clicked, this, &FindFilesDialog::accept);
  row->addWidget(findButton_);

  connect(context_, qOverload<int>(&QComboBox::activated), this, &FindFilesDialog::contextChanged);
  connect(panel->disclosureWidget(), &DisclosureWidget::revealed, this, &FindFilesDialog::updateTitle);
  connect(panel->disclosureWidget(), &DisclosureWidget::concealed, this, &FindFilesDialog::updateTitle);
  contextChanged();
  updateTitle();
  find_->setFocus();
}

QCheckBox *FindFilesDialog::settingBox(const QString &text, const QString &key) {
  if (EnvironmentSettings *settings = CodeEdit::findSettings())
    if (EnvironmentPropertyValue *value = settings->option(key)) {
      auto *box = new PropertyCheckBox(value, text, disclosurePanel()->contentFrame());
      connect(box, &QCheckBox::toggled, this, &FindFilesDialog::updateTitle);
      return box;
    }
  auto *box = new QCheckBox(text, disclosurePanel()->contentFrame());
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) box->setChecked(booleanSetting(*settings, key));
  connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
    if (EnvironmentSettings *settings = CodeEdit::findSettings()) setBooleanSetting(*settings, key, on);
    updateTitle();
  });
  return box;
}

void FindFilesDialog::setFindText(const QString &text) { find_->setEditText(text); }

FindParameters FindFilesDialog::request() const {
  FindParameters p;
  p.context = context_->currentIndex();
  p.findText = find_->currentText();
  if (regExp_->isChecked()) p.flags |= FindParameters::RegExp;
  if (matchCase_->isChecked()) p.flags |= FindParameters::MatchCase;
  if (wholeWord_->isChecked()) p.flags |= FindParameters::WholeWord;
  if (dependencies_->isChecked()) p.flags |= FindParameters::Dependencies;
  p.fileTypes = fileTypes_->currentText();
  p.folder = folder_->currentText().isEmpty() ? QStringLiteral("$(SolutionDir)") : folder_->currentText();
  return p;
}

void FindFilesDialog::contextChanged() {
  const int scope = context_->currentIndex();
  if (scope == 4 || scope == 5) disclosurePanel()->reveal();
  else disclosurePanel()->conceal();
  updateTitle();
}

void FindFilesDialog::updateTitle() {
  DisclosureWidget *header = disclosurePanel()->disclosureWidget();
  header->setText(findOptionsTitle(header->isConcealed(), request()));
}

void FindFilesDialog::accept() {
  if (EnvironmentSettings *settings = CodeEdit::findSettings()) {
    addHistoryEntry(*settings, QStringLiteral("Find In Files/Find History"), find_->currentText(), false);
    addHistoryEntry(*settings, QStringLiteral("Find In Files/Folder History"), folder_->currentText(), false);
    addHistoryEntry(*settings, QStringLiteral("Find In Files/File Type"), fileTypes_->currentText(), false);
    if (EnvironmentPropertyValue *v = settings->option(QStringLiteral("Find In Files/Context")))
      settings->setValue(v, context_->currentText());
  }
  TolmDialog::accept();
}
