#include "ExtendedEnumerationEditor.h"

#include "PropertyClass.h"
#include "PropertyValue.h"
#include "TargetSelectionWidget.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"

#include <QGridLayout>
#include <QLabel>

ExtendedEnumerationEditor::ExtendedEnumerationEditor(PropertyValue *value, QWidget *parent,
                                                     const QString &name)
    : PropertyEditor(value, parent, name)
{
  setUp(false);
}

void ExtendedEnumerationEditor::addWidgets(QGridLayout *grid, int row)
{
  grid->addWidget(new QLabel(labelText(), mainFrame()), row, 0, 1, 2);
  const PropertyClass *c = value() ? value()->propertyClass() : nullptr;
  chooser_ = new TargetSelectionWidget(true, false, false, c ? c->enumerationValues() : QStringList(),
                                       c ? c->enumerationLabels() : QStringList(), mainFrame(),
                                       QStringLiteral("enumeration-chooser"));
  chooser_->setMinimumWidth(500);
  grid->addWidget(chooser_, row + 1, 0, 1, 2);
  grid->setRowStretch(row + 1, 1);
  current_ = value() ? value()->valueText() : QString();
  chooser_->updateMatches(current_);
  connect(chooser_, &TargetSelectionWidget::selected, this, [this](const QString &text) {
    current_ = text;
    accept();
  });
  connect(chooser_->list(), &QListWidget::currentRowChanged, this,
          &ExtendedEnumerationEditor::listBoxCurrentChanged);
  chooser_->lineEdit()->setFocus();
}

void ExtendedEnumerationEditor::listBoxCurrentChanged(int row)
{
  QListWidgetItem *item = chooser_->list()->item(row);
  current_ = item ? item->text().simplified() : QString();
}

QString ExtendedEnumerationEditor::result(bool)
{
  const PropertyClass *c = value() ? value()->propertyClass() : nullptr;
  const QString text = current_.simplified();
  return c && c->enumerationValues().contains(text) ? text : QString();
}

QString ExtendedEnumerationEditor::refusal()
{
  const PropertyClass *c = value() ? value()->propertyClass() : nullptr;
  if (!c || c->isEditable() || c->enumerationValues().contains(current_.simplified()))
    return QString();
  return QStringLiteral("Choose one of the values of %1.").arg(c->shortDescription());
}
