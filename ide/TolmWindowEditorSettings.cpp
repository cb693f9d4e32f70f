// The options of the text editor that the main window applies to each code
// editor when it opens and again when the option changes.

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

int TolmWindow::lineNumberModeSetting()
{
  // The choices in the order of the editor's modes.
  static const char *const names[] = {"Off", "Current Line", "All Lines", "Every 5 Lines", "Every 10 Lines"};
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
    settings ? settings->option(QStringLiteral("Text Editor/Line Number Mode")) : nullptr;
  if (!value)
    return 4;
  const QString text = settings->value(value).trimmed();
  for (int mode = 0; mode < 5; ++mode)
    if (text.compare(QLatin1String(names[mode]), Qt::CaseInsensitive) == 0)
      return mode;
  bool number = false;
  const int index = text.toInt(&number);
  return number && index >= 0 && index < 5 ? index : 4;
}

void TolmWindow::applyEditorSettings(TolmCodeEdit *editor)
{
  if (!editor)
    return;
  const int mode = lineNumberModeSetting();
  if (editor->lineNumberMode() != mode)
    editor->setLineNumberMode(mode);
}
