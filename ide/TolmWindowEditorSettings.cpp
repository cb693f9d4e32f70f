// The options of the text editor that the main window applies to each code
// editor when it opens and again when the option changes.

#include "BuildLog.h"
#include "EditorColorScheme.h"
#include "EditorFiles.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TextLogWidget.h"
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
  const QString text = value->valueText().trimmed();
  for (int mode = 0; mode < 5; ++mode)
    if (text.compare(QLatin1String(names[mode]), Qt::CaseInsensitive) == 0)
      return mode;
  bool number = false;
  const int index = text.toInt(&number);
  return number && index >= 0 && index < 5 ? index : 4;
}

namespace {
// The caret style code of a caret style choice ("Blinking Vertical Bar",
// "Steady Block", ...): 6 or 2 a bar, 5 or 1 a block, 4 or 0 an
// underscore, the 4 bit for blinking.
int caretStyleSetting(const char *key, int fallback)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value = settings ? settings->option(QLatin1String(key)) : nullptr;
  if (!value)
    return fallback;
  const QString text = value->valueText();
  if (text.trimmed().isEmpty())
    return fallback;
  const bool blinking = text.contains(QLatin1String("Blinking"));
  if (text.contains(QLatin1String("Vertical")))
    return blinking ? 6 : 2;
  if (text.contains(QLatin1String("Block")))
    return blinking ? 5 : 1;
  return blinking ? 4 : 0;
}
// Next and Previous Error step by severity (errors first) with "By
// Severity" (0), through the results as listed otherwise.
void applyDiagnosticCycleMode()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
    settings ? settings->option(QStringLiteral("Text Editor/Diagnostic Cycle Mode")) : nullptr;
  if (!value)
    return;
  const QString text = value->valueText().trimmed();
  const bool bySeverity = text.isEmpty() || text == QLatin1String("0") ||
                          text.compare(QLatin1String("By Severity"), Qt::CaseInsensitive) == 0;
  BuildLog::setCycleModeOfAll(!bySeverity);
}

// The logs and consoles mark a selection with the editors' Selection
// colour behind the text's own colour; with that colour unset they keep
// their white on dark blue.
void applyLogSelectionColours()
{
  const QColor selection = EditorColorScheme::current().entries[EditorColorScheme::Selection].text;
  if (selection.isValid())
    TextLogWidget::setSelectionColours(QColor(), selection);
  else
    TextLogWidget::setSelectionColours(QColor(Qt::white), QColor(Qt::darkBlue));
}
} // namespace

void TolmWindow::applyEditorSettings(TolmCodeEdit *editor)
{
  if (!editor)
    return;
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    TolmCodeEdit::readSettings(*settings);
    editor->applySettings(*settings);
  }
  const int insert = caretStyleSetting("Text Editor/Insert Caret Style", 6);
  const int overwrite = caretStyleSetting("Text Editor/Overwrite Caret Style", 5);
  if (insert != CodeEdit::insertCaretStyle() || overwrite != CodeEdit::overwriteCaretStyle()) {
    CodeEdit::setCaretStyles(insert, overwrite);
  }
  editor->restartCaret();
  // What the colouring reads (the comment tags) may have changed.
  editor->update();
  const int mode = lineNumberModeSetting();
  if (editor->lineNumberMode() != mode)
    editor->setLineNumberMode(mode);
}

void TolmWindow::editorSettingChanged(const QString &key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return;
  // A named style sets every formatting option; each of those changes
  // comes back here.
  if (key == QLatin1String("Text Editor/FormattingStyle")) {
    if (EnvironmentPropertyValue *style = settings->option(key))
      TolmCodeEdit::applyFormattingStyle(*settings, style->valueText());
    return;
  }
  if (key.startsWith(QLatin1String("Text Editor/Formatting/"))) {
    TolmCodeEdit::readSettings(*settings);
    return;
  }
  // The mouse chords' actions over the text (kept under the explorer's keys).
  if (key.startsWith(QLatin1String("Environment/Project Explorer/")) && key.endsWith(QLatin1String(" Click Action"))) {
    TolmCodeEdit::readSettings(*settings);
    return;
  }
  if (!key.startsWith(QLatin1String("Text Editor/")))
    return;
  if (key == QLatin1String("Text Editor/Diagnostic Cycle Mode")) {
    applyDiagnosticCycleMode();
    return;
  }
  const QList<TolmCodeEdit *> editors = codeEditors();
  if (editors.isEmpty())
    TolmCodeEdit::readSettings(*settings);
  for (TolmCodeEdit *code : editors)
    applyEditorSettings(code);
  if (key == QLatin1String("Text Editor/Color Scheme V4"))
    applyLogSelectionColours();
}

void TolmWindow::startEditorSettings()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return;
  if (EnvironmentPropertyValue *keep = settings->option(QStringLiteral("Text Editor/Auto Recovery Keep Time"))) {
    bool ok = false;
    const int days = keep->valueText().toInt(&ok);
    if (ok && days > 0)
      cleanUpRecoveryFiles(days);
  }
  TolmCodeEdit::readSettings(*settings);
  applyDiagnosticCycleMode();
  applyLogSelectionColours();
}
