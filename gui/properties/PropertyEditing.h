#pragma once
// Edits one property value with the editor that fits its class: a dedicated
// editor of the main window, else one chosen by type; colours and fonts go
// through the colour and font dialogs.  The caller stores the text.

#include <QColor>
#include <QString>

#include <functional>

class PropertyEditor;
class PropertyValue;
class QWidget;

class PropertyEditing
{
public:
  // Runs the editor of the value; accepted tells whether text is to be stored.
  static void editPropertyValue(PropertyValue *value, QString &text, bool &accepted);
  // The editor that editPropertyValue would run (null for colours, fonts
  // and types without one); owned by the caller.
  static PropertyEditor *editorFor(PropertyValue *value, QWidget *parent);

  // How the dialogs are run: the default runs them modally.  Tests install
  // their own to fill and answer them; each returns the previous one.
  typedef std::function<int(PropertyEditor *)> EditorRunner;
  static EditorRunner setEditorRunner(EditorRunner runner);
  typedef std::function<QColor(const QColor &initial, QWidget *parent, const QString &name)> ColorChooser;
  static ColorChooser setColorChooser(ColorChooser chooser);
  typedef std::function<QString(bool &ok, const QString &initial, bool fixedOnly, QWidget *parent)> FontChooser;
  static FontChooser setFontChooser(FontChooser chooser);

  static QColor colorValue(const PropertyValue *value);
  static QString colorText(const QColor &color);
  static void setColorValue(PropertyValue *value, const QColor &color);
};
