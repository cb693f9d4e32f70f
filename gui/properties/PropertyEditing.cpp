#include "PropertyEditing.h"

#include "COMPortEditor.h"
#include "EnumerationEditor.h"
#include "ExtendedEnumerationEditor.h"
#include "FileSystemLocationEditor.h"
#include "FloatingPointFormatEditor.h"
#include "FontDialog.h"
#include "IntegerEditor.h"
#include "JavaScriptPropertyEditor.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyWindowServices.h"
#include "StringEditor.h"
#include "StringListPropertyEditor.h"

#include <QColorDialog>
#include <QFont>

namespace {
PropertyEditing::EditorRunner &runner()
{
  static PropertyEditing::EditorRunner r;
  return r;
}
PropertyEditing::ColorChooser &colorChooser()
{
  static PropertyEditing::ColorChooser c;
  return c;
}
PropertyEditing::FontChooser &fontChooser()
{
  static PropertyEditing::FontChooser c;
  return c;
}
} // namespace

PropertyEditing::EditorRunner PropertyEditing::setEditorRunner(EditorRunner r)
{
  EditorRunner old = runner();
  runner() = std::move(r);
  return old;
}

PropertyEditing::ColorChooser PropertyEditing::setColorChooser(ColorChooser c)
{
  ColorChooser old = colorChooser();
  colorChooser() = std::move(c);
  return old;
}

PropertyEditing::FontChooser PropertyEditing::setFontChooser(FontChooser c)
{
  FontChooser old = fontChooser();
  fontChooser() = std::move(c);
  return old;
}

PropertyEditor *PropertyEditing::editorFor(PropertyValue *value, QWidget *parent)
{
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c)
    return nullptr;
  if (PropertyEditor *dedicated = PropertyWindowServices::propertyEditorFor(c, parent))
    return dedicated;
  // The dedicated editor of this library's own making.
  if (c->name() == QLatin1String("Environment/Debugger/Floating Point Format Display"))
    return new FloatingPointFormatEditor(value, parent);
  switch (c->type()) {
  case PropertyClass::Boolean:
  case PropertyClass::Enumeration:
    if (!c->enumerationLabels().isEmpty())
      return new ExtendedEnumerationEditor(value, parent);
    return new EnumerationEditor(value, parent);
  case PropertyClass::Integer:
  case PropertyClass::IntegerRange:
    return new IntegerEditor(value, parent);
  case PropertyClass::IntegerHex:
  case PropertyClass::String:
    return new StringEditor(value, parent);
  case PropertyClass::FileName:
  case PropertyClass::ProjFileName:
  case PropertyClass::DirPath:
    return new FileSystemLocationEditor(value, parent);
  case PropertyClass::StringList:
    return new StringListPropertyEditor(value, parent);
  case PropertyClass::JavaScript:
  case PropertyClass::BuildCommand:
    return new JavaScriptPropertyEditor(value, parent);
  case PropertyClass::SerialPortName:
    return new COMPortEditor(value, parent);
  default:
    return nullptr;
  }
}

void PropertyEditing::editPropertyValue(PropertyValue *value, QString &text, bool &accepted)
{
  text.clear();
  accepted = false;
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c)
    return;
  QWidget *parent = PropertyWindowServices::dialogParent();
  if (c->type() == PropertyClass::Color && !PropertyWindowServices::propertyEditorFor(c, parent)) {
    const QColor initial = colorValue(value);
    const QColor chosen = colorChooser() ? colorChooser()(initial, parent, c->shortDescription())
                                         : QColorDialog::getColor(initial, parent, c->shortDescription());
    text = colorText(chosen);
    accepted = chosen.isValid();
    return;
  }
  if ((c->type() == PropertyClass::Font || c->type() == PropertyClass::FixedPitchFont) &&
      !PropertyWindowServices::propertyEditorFor(c, parent)) {
    const bool fixed = c->type() == PropertyClass::FixedPitchFont;
    QFont initial;
    initial.fromString(value->fontValue(QFont().toString()));
    bool ok = false;
    if (fontChooser()) {
      text = fontChooser()(ok, initial.toString(), fixed, parent);
    } else {
      const QFont chosen = FontDialog::getFont(&ok, initial, fixed, parent);
      text = chosen.toString();
    }
    accepted = ok;
    return;
  }
  PropertyEditor *editor = editorFor(value, parent);
  if (!editor)
    return;
  editor->load(value);
  const int answer = runner() ? runner()(editor) : editor->exec();
  accepted = answer == QDialog::Accepted;
  text = editor->result(accepted);
  delete editor;
}

QColor PropertyEditing::colorValue(const PropertyValue *value)
{
  if (!value)
    return QColor();
  QString text = value->valueText();
  if (text.isEmpty() && value->propertyClass())
    text = value->propertyClass()->defaultValue();
  return QColor(text);
}

QString PropertyEditing::colorText(const QColor &color)
{
  if (!color.isValid())
    return QStringLiteral("Automatic");
  return color.name(QColor::HexRgb);
}

void PropertyEditing::setColorValue(PropertyValue *value, const QColor &color)
{
  if (value)
    value->setValue(colorText(color));
}
