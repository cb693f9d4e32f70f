#include "FilterEditor.h"

#include "FileTypes.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "TolmLineEdit.h"

#include <QGridLayout>
#include <QLabel>

FilterEditor::FilterEditor(QWidget *parent) : PropertyEditor(nullptr, parent, QStringLiteral("FilterEditor")) {}

void FilterEditor::build()
{
  // The node and configuration rows of the standard layout are left out:
  // the folder label names the node.
  setCaption(QStringLiteral("Filter"));
  setTitle(QStringLiteral("Set Filter"));
  QFrame *frame = mainFrame();
  auto *grid = new QGridLayout(frame);
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setSpacing(8);
  grid->setColumnStretch(1, 1);
  addWidgets(grid, 0);
  setButtons(Ok, Cancel);
  addDescription();
}

void FilterEditor::addWidgets(QGridLayout *grid, int row)
{
  folderLabel_ = new QLabel(QStringLiteral("Folder:"), mainFrame());
  folderLabel_->setTextFormat(Qt::PlainText);
  grid->addWidget(folderLabel_, row, 0, 1, 2);
  auto *label = new QLabel(QStringLiteral("&Filter:"), mainFrame());
  filterBox_ = new TolmComboBox(true, mainFrame(), QStringLiteral("FilterEdit:flat"));
  filterBox_->setInsertPolicy(QComboBox::NoInsert);
  for (const QString &entry : FileFilters::instance().filterList()) {
    const int bar = entry.indexOf(QLatin1Char('|'));
    if (bar >= 0)
      filterBox_->addItem(entry.mid(bar + 1));
  }
  label->setBuddy(filterBox_);
  grid->addWidget(label, row + 1, 0);
  grid->addWidget(filterBox_, row + 1, 1);
  filterBox_->setMinimumWidth(300);
}

void FilterEditor::load(PropertyValue *value)
{
  const bool first = !filterBox_;
  PropertyEditor::load(value);
  if (first)
    build();
  auto *projectValue = dynamic_cast<ProjectPropertyValue *>(value);
  auto *node = projectValue ? dynamic_cast<ProjectElement *>(projectValue->node()) : nullptr;
  if (node) {
    folderLabel_->setText(QStringLiteral("Folder:  ") + ProjectSystem::nodeName(node));
    filterBox_->setEditText(value->propertyValue());
  } else {
    folderLabel_->setText(QStringLiteral("Folder:"));
    filterBox_->setEditText(QString());
  }
}

QString FilterEditor::result(bool accepted)
{
  if (!accepted || !filterBox_)
    return value() ? value()->propertyValue() : QString();
  return filterBox_->currentText();
}
