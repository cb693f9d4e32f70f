#include "COMPortEditor.h"

COMPortEditor::COMPortEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : StringEditor(value, parent, name, false)
{
  setUp(false);
}
