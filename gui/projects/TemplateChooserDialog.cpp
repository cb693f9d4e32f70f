#include "TemplateChooserDialog.h"

#include "ChoiceNarrowingWidget.h"
#include "ProjectIcons.h"
#include "ProjectTemplates.h"
#include "SearchBox.h"
#include "ProjectMatches.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The chooser's rows from the template matches: the line, its match and
// the template name as the row's second text.
class TemplateRows : public MatchIterator
{
public:
  TemplateRows(ProjectTemplates *templates, QStringList *names) : templates_(templates), names_(names) {}
  QList<MatchData> matches(const QString &key) override
  {
    QList<MatchData> rows;
    for (const ProjectMatchRow &entry : ProjectMatches::templates(templates_, names_, key)) {
      MatchData row;
      row.text = entry.text;
      row.secondText = entry.name;
      row.matchStart = qMax(0, entry.matchStart);
      row.matchLength = entry.matchLength;
      row.icon = ProjectIcons::pixmap(ProjectIcons::Project);
      rows << row;
    }
    return rows;
  }

private:
  ProjectTemplates *templates_;
  QStringList *names_;
};

} // namespace

TemplateChooserDialog::TemplateChooserDialog(QWidget *parent, ProjectTemplates *templates,
                                                           const QString &projectName, const QString &initialText,
                                                           const QStringList &templateNames, const QString &label)
  : TolmDialog(parent, QStringLiteral("ProjectTemplateChooserDialog"), true,
               QStringLiteral("Project Template Chooser Dialog"), QSize(600, 400)),
    names_(templateNames)
{
  setWindowTitle(QStringLiteral("Project Template Chooser"));
  setMinimumSize(600, 400);
  QVBoxLayout *layout = dialogLayout();
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  label_ = new QLabel(label.isEmpty() ? QStringLiteral("Select a template for the project '%1'").arg(projectName)
                                      : label,
                      this);
  layout->addWidget(label_);
  chooser_ = new ChoiceNarrowingWidget(new TemplateRows(templates, &names_), this,
                                       QStringLiteral("project-template-chooser"));
  chooser_->searchBox()->setPlaceholderText(QStringLiteral("Search Project Templates"));
  layout->addWidget(chooser_, 1);
  allProjects_ = new QCheckBox(QStringLiteral("&Use template for all projects in the solution"), this);
  layout->addWidget(allProjects_);
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Return in the search box takes the selected row.
  connect(chooser_->lineEdit(), &QLineEdit::returnPressed, this, &QDialog::accept);
  if (!initialText.isEmpty())
    chooser_->lineEdit()->setText(initialText);
  else
    chooser_->updateMatches(true);
  chooser_->setFocus();
}

QString TemplateChooserDialog::templateName() const
{
  if (auto *row = dynamic_cast<MatchListBoxItem *>(chooser_->list()->currentItem()))
    return row->match().secondText;
  return QString();
}

bool TemplateChooserDialog::useForAllProjects() const
{
  return allProjects_->isChecked();
}

QStringList TemplateChooserDialog::templateNames(const ProjectTemplates *templates)
{
  QStringList names;
  if (!templates)
    return names;
  const ProjectTemplateNodeList &list = templates->templates();
  for (int i = 0; i < list.size(); ++i) {
    const QString &name = list.at(i)->name;
    // Equal names sit side by side; the template found by a name is one.
    if (!name.isEmpty() && (names.isEmpty() || names.last() != name))
      names << name;
  }
  return names;
}
