#include "FileSystemLocationEditor.h"

#include "FileSystemLocationSelectorComboBox.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "TolmLineEdit.h"

#include <QGridLayout>
#include <QLabel>

FileSystemLocationEditor::FileSystemLocationEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : PropertyEditor(value, parent, name)
{
  setUp(true);
}

void FileSystemLocationEditor::addWidgets(QGridLayout *grid, int row)
{
  grid->addWidget(new QLabel(labelText(), mainFrame()), row, 0, 1, 2);
  chooser_ = new FileSystemLocationSelectorComboBox(value(), mainFrame(), QStringLiteral("file-location-chooser"));
  chooser_->setMinimumWidth(480);
  if (value())
    chooser_->setText(value()->valueText());
  grid->addWidget(chooser_, row + 1, 0, 1, 2);
  connect(chooser_, &FileSelectorComboBox::fileSelected, this, &PropertyEditor::accept);
  chooser_->lineEdit()->setFocus();
}

QString FileSystemLocationEditor::result(bool)
{
  // The text as the field shows it, so a macro-relative path stays one.
  return chooser_->fieldText();
}
