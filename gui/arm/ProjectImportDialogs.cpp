/*
 * Asks the user what a project import needs to know, and runs the import itself.
 * runImportProjectCommand gets a path, hands ProjectImport an interface object that answers its
 * questions through two dialogs, and then shows an error or the list of what was left out. Both
 * dialogs go through runDialog, where an installed function can answer in place of the user.
 * Property edits go straight into the caller's ImportProjectProperties while the dialog is open,
 * so cancelling has to undo them.
 */
#include "ProjectImportDialogs.h"

#include "HException.h"
#include "ImportProjectProperties.h"
#include "ProjectImport.h"
#include "PropertyClass.h"
#include "TolmMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Empty by default, in which case runDialog executes the dialog modally. It is shared by all
// DialogProjectImportInterface objects.
std::function<bool(TolmDialog &)> dialogRunner;

bool runDialog(TolmDialog &dialog)
{
  return dialogRunner ? dialogRunner(dialog) : dialog.exec() == QDialog::Accepted;
}

} // namespace

// The properties are kept by reference and must outlive the dialog. Items are added in row order,
// so an item's index is its row number; editRow depends on that, and the list must not be sorted.
ImportProjectDialog::ImportProjectDialog(ImportProjectProperties &properties, QWidget *parent)
  : TolmDialog(parent, QStringLiteral("ImportProjectPropertiesDialog"), true, QString(), QSize(800, 600)),
    properties_(properties)
{
  setCaption(QStringLiteral("Import Project Properties Dialog"));
  setHeading(properties.title() + QStringLiteral("\n") + properties.subtitle());
  auto *layout = new QVBoxLayout(mainFrame());
  layout->setContentsMargins(11, 11, 11, 11);
  list_ = new QTreeWidget(mainFrame());
  list_->setObjectName(QStringLiteral("properties-chooser-list-view"));
  list_->setColumnCount(3);
  list_->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value"), QStringLiteral("Configuration")});
  list_->setRootIsDecorated(false);
  for (int row = 0; row < properties.rows().size(); ++row) {
    const ImportProjectProperties::Row &r = properties.rows()[row];
    auto *item = new QTreeWidgetItem(list_);
    item->setText(0, r.property->shortDescription().isEmpty() ? r.property->name() : r.property->shortDescription());
    item->setText(2, r.configuration);
    item->setToolTip(0, r.property->longDescription());
    const QString value = properties.value(row);
    const QStringList choices = r.property->enumerationValues();
    if (!choices.isEmpty()) {
      auto *combo = new QComboBox(list_);
      combo->addItems(choices);
      combo->setCurrentText(value);
      // textActivated comes from a user's choice and not from setCurrentText, so editRow can
      // update the combo box without being called again.
      connect(combo, &QComboBox::textActivated, this, [this, row](const QString &text) { editRow(row, text); });
      list_->setItemWidget(item, 1, combo);
    } else {
      auto *edit = new QLineEdit(value, list_);
      // editingFinished comes on Enter or when the field loses focus, so half-typed values aren't
      // stored.
      connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] { editRow(row, edit->text()); });
      list_->setItemWidget(item, 1, edit);
    }
  }
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  layout->addWidget(list_, 1);
  auto *options = new QHBoxLayout;
  useForAll_ = new QCheckBox(QStringLiteral("&Use these values for all projects in the solution"), mainFrame());
  options->addWidget(useForAll_);
  options->addStretch(1);
  layout->addLayout(options);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
}

// Stores the value first and then brings the row's editor in line with it, so a call from code
// ends in the same state as an edit by the user.
void ImportProjectDialog::editRow(int row, const QString &value)
{
  properties_.setValue(row, value);
  if (QTreeWidgetItem *item = list_->topLevelItem(row)) {
    if (auto *combo = qobject_cast<QComboBox *>(list_->itemWidget(item, 1)))
      combo->setCurrentText(value);
    else if (auto *edit = qobject_cast<QLineEdit *>(list_->itemWidget(item, 1)))
      edit->setText(value);
  }
}

void ImportProjectDialog::reject()
{
  // Cancel leaves the project as the template made it.
  properties_.restore();
  TolmDialog::reject();
}

ProjectTemplateChooserDialog::ProjectTemplateChooserDialog(const QString &caption, const QString &projectName,
                                                           const QStringList &candidates, QWidget *parent)
  : TolmDialog(parent, QStringLiteral("ProjectTemplateChooserDialog"), true, QString(), QSize(480, 400))
{
  setCaption(caption);
  setHeading(caption);
  auto *layout = new QVBoxLayout(mainFrame());
  layout->setContentsMargins(11, 11, 11, 11);
  layout->addWidget(new QLabel(QStringLiteral("Project: ") + projectName, mainFrame()));
  list_ = new QListWidget(mainFrame());
  list_->addItems(candidates);
  // The first candidate is preselected, so accepting without a click picks it. With no candidates
  // there is no current item and chosen() returns an empty string.
  if (list_->count())
    list_->setCurrentRow(0);
  layout->addWidget(list_, 1);
  remember_ = new QCheckBox(QStringLiteral("&Use this template for all projects in the solution"), mainFrame());
  layout->addWidget(remember_);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
}

QString ProjectTemplateChooserDialog::chosen() const
{
  return list_->currentItem() ? list_->currentItem()->text() : QString();
}

void DialogProjectImportInterface::setDialogRunner(std::function<bool(TolmDialog &)> runner)
{
  dialogRunner = std::move(runner);
}

// Returns false on cancel or when there was nothing to choose, and then leaves chosen and remember
// untouched. The dialog's widgets outlast its closing, so the answers are read from them
// afterwards.
bool DialogProjectImportInterface::chooseTemplate(const QString &caption, const QString &projectName,
                                                  const QStringList &candidates, QString &chosen, bool &remember)
{
  ProjectTemplateChooserDialog dialog(caption, projectName, candidates, parent_);
  if (!runDialog(dialog) || dialog.chosen().isEmpty())
    return false;
  chosen = dialog.chosen();
  remember = dialog.rememberBox()->isChecked();
  return true;
}

bool DialogProjectImportInterface::editImportProperties(ImportProjectProperties &properties, bool &useForAll)
{
  ImportProjectDialog dialog(properties, parent_);
  const bool accepted = runDialog(dialog);
  // Set on cancel as well; the return value tells whether the properties were accepted.
  useForAll = dialog.useForAllBox()->isChecked();
  return accepted;
}

QString runImportProjectCommand(QWidget *parent, ProjectSystem &system, const QString &startDirectory,
                                const std::function<QString()> &fileChooser)
{
  // A given fileChooser replaces the file dialog. An empty path from either ends the command
  // without a message.
  const QString path = fileChooser ? fileChooser()
                                   : QFileDialog::getOpenFileName(parent, ProjectImport::dialogCaption(), startDirectory,
                                                                  ProjectImport::dialogFilter());
  if (path.isEmpty())
    return QString();
  // Declared before the import that is given its address, so it is destroyed after it.
  DialogProjectImportInterface ui(parent);
  ProjectImport import(system, &ui);
  QString solution;
  // An HException becomes a message and an empty result; other exception types pass on to the
  // caller.
  try {
    solution = import.importFile(path);
  } catch (const HException &e) {
    TolmMessageBox::run(TolmMessageBox::Critical, parent, QApplication::applicationName(),
                        QStringLiteral("Import failed"), QString::fromStdString(e.message),
                        TolmDialog::Ok | TolmDialog::DefaultButton);
    return QString();
  }
  // A report isn't a failure: the solution path is still returned after the message. The entries
  // are joined with break tags, escaped as a whole, and then the break tags are restored. In that
  // order an entry such as a<b shows as written, while the entries still stand on separate lines.
  if (!import.report().isEmpty())
    TolmMessageBox::run(TolmMessageBox::Warning, parent, QApplication::applicationName(),
                        QStringLiteral("Not everything was imported"),
                        import.report().join(QStringLiteral("<br>")).toHtmlEscaped().replace(
                            QStringLiteral("&lt;br&gt;"), QStringLiteral("<br>")),
                        TolmDialog::Ok | TolmDialog::DefaultButton);
  return solution;
}
