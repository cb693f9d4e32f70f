#include "JavaScriptPropertyEditor.h"

JavaScriptPropertyEditor::JavaScriptPropertyEditor(PropertyValue *value, QWidget *parent, const QString &name)
    : StringListPropertyEditor(value, parent, name, false)
{
}

QString JavaScriptPropertyEditor::result(bool)
{
  return lines().join(QLatin1Char('\n'));
}
