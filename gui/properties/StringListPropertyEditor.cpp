#include "StringListPropertyEditor.h"

#include "PropertyValue.h"
#include "QPathListEdit.h"
#include "StringListText.h"

#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

StringListPropertyEditor::StringListPropertyEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : StringListPropertyEditor(value, parent, name, true)
{
}

StringListPropertyEditor::StringListPropertyEditor(PropertyValue *value, QWidget *parent, const QString &name,
                                                   bool showMacros)
    : PropertyEditor(value, parent, name)
{
  setUp(showMacros);
  if (list_)
    list_->textEdit()->setFocus();
}

void StringListPropertyEditor::addWidgets(QGridLayout *grid, int row)
{
  grid->addWidget(new QLabel(labelText(), mainFrame()), row, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
  list_ = new QPathListEdit(mainFrame());
  list_->setObjectName(QStringLiteral("string-list-edit"));
  list_->setMinimumSize(400, 160);
  if (value())
    list_->textEdit()->setPlainText(value()->stringListValue().join(QLatin1Char('\n')));
  grid->addWidget(list_, row + 1, 0, 1, 2);
  grid->setRowStretch(row + 1, 1);
}

QStringList StringListPropertyEditor::lines() const
{
  return list_->textEdit()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString StringListPropertyEditor::result(bool)
{
  return joinStringList(lines());
}
