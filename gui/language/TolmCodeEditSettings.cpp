// The environment settings of the IDE's code editors that are shared by
// every editor: completion, the mini toolbar, the formatting options and
// named formatting styles, and the colour scheme.

#include "TolmCodeEdit.h"

#include "CodeEditCommentServices.h"
#include "EditorColorScheme.h"
#include "EditorColorSchemeOptions.h"
#include "EnvironmentOptionsDialog.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HostPlatform.h"
#include "PropertyClass.h"
#include "StringListText.h"
#include "SystemMacros.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>

namespace {

// An undefined key and an empty value both come back as an empty string, so callers that need to
// tell "not set" apart supply their own fallback. The read is noted only for keys that are
// defined.
QString settingText(const EnvironmentSettings &settings, const QString &key) {
  const EnvironmentPropertyValue *v = settings.option(key);
  if (!v) return QString();
  EnvironmentSettings::noteRead(key);
  return settings.value(v);
}

// The fallback counts only when the setting is undefined or blank. Any other text than "Yes",
// "true" (in any case) or "1" reads as off, even when the fallback is true: "On" gives false.
bool settingOn(const EnvironmentSettings &settings, const char *key, bool fallback) {
  const QString t = settingText(settings, QLatin1String(key)).trimmed();
  if (t.isEmpty()) return fallback;
  return t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
         t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
}

// The stored scheme last made current, so that an unchanged setting does
// not repaint every editor.
QStringList &appliedScheme() {
  // The list starts with one control character instead of being empty, so that a first call of
  // setColorScheme with an empty list still differs from it and is applied.
  static QStringList stored{QStringLiteral("\x01")};
  return stored;
}

// The choices of "Text Editor/FormattingStyle" are the styles file's names.
const bool styleNamesSourceInstalled =
    (EnvironmentSettings::setFormattingStyleNamesSource(&TolmCodeEdit::formattingStyleNames), true);

// The options dialog's "Color Schemes" page edits the stored scheme.
const bool colorSchemePageInstalled = (EnvironmentOptionsDialog::setColorSchemePageFactory([](QWidget *parent) -> QWidget * {
  // The settings are looked up when the page is made, not when the factory is installed during
  // static initialisation. The page is null while there are no settings or the scheme isn't
  // defined.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *stored = settings ? settings->option(QStringLiteral("Text Editor/Color Scheme V4")) : nullptr;
  return stored ? new EditorColorSchemeOptions(stored, parent) : nullptr;
}),
                                       true);

} // namespace

QString TolmCodeEdit::stylesFile() {
  // "$(TolmDir)/bin/styles.xml"; without the macro the installation's.
  const SystemMacros *macros = SystemMacros::instance();
  // A missing macro table and an undefined or empty macro end the same way, in the installation
  // directory below.
  QString directory = macros ? macros->systemMacro(QStringLiteral("TolmDir")) : QString();
  if (directory.isEmpty()) directory = installDirectory();
  return directory + QStringLiteral("/bin/styles.xml");
}

QStringList TolmCodeEdit::formattingStyleNames() { return SourceFormatter::styleNames(stylesFile()); }

// Turns property texts into typed options, the class of each property choosing the type. With
// defaults set, the class's default text is used in place of the stored one. Keys without a
// property or class are left out of the result, so a caller can't count on every key being there.
SourceFormatter::Options TolmCodeEdit::formattingOptionsOf(const EnvironmentSettings &settings, bool defaults) {
  SourceFormatter::Options options;
  for (const QString &key : SourceFormatter::optionKeys()) {
    EnvironmentPropertyValue *v = settings.option(key);
    const PropertyClass *c = v ? v->propertyClass() : nullptr;
    if (!c) continue;
    const QString text = defaults ? c->defaultValue() : settingText(settings, c->name());
    SourceFormatter::Option o;
    switch (c->type()) {
    case PropertyClass::Boolean:
      o.type = SourceFormatter::Boolean;
      // The option holds "true" or "false" whatever spelling was stored: "yes" becomes "true", and
      // blank text becomes "false". applyFormattingStyle turns these back into "Yes" and "No".
      o.value = text.trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
                        text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("true")
                    : QStringLiteral("false");
      break;
    case PropertyClass::Integer:
    case PropertyClass::IntegerHex:
    case PropertyClass::IntegerRange:
      o.type = SourceFormatter::Integer;
      // Going through a number normalises the text: " 04 " becomes "4", and blank text becomes
      // "0".
      o.value = QString::number(text.trimmed().toLongLong());
      break;
    case PropertyClass::StringList:
      o.type = SourceFormatter::StringList;
      o.items = splitPropertyStringList(text, false);
      break;
    case PropertyClass::Enumeration:
      o.type = SourceFormatter::Enumeration;
      o.value = text.trimmed();
      break;
    default:
      o.type = SourceFormatter::String;
      // Free text keeps its leading and trailing spaces, unlike an enumeration's value.
      o.value = text;
      break;
    }
    options.insert(c->name(), o);
  }
  return options;
}

bool TolmCodeEdit::applyFormattingStyle(EnvironmentSettings &settings, const QString &styleName) {
  SourceFormatter::Options options = formattingOptionsOf(settings, false);
  // The style is applied to a local copy of the options, with the defaults at hand for what it
  // leaves out. Nothing has been written to the settings yet, so a failure can simply return.
  if (!SourceFormatter::applyStyle(stylesFile(), styleName, options, formattingOptionsOf(settings, true)))
    return false;
  for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
    EnvironmentPropertyValue *v = settings.option(it.key());
    if (!v || !v->propertyClass()) continue;
    QString text;
    switch (it->type) {
    // The reverse of formattingOptionsOf: options go back to the text form in which properties are
    // stored.
    case SourceFormatter::Boolean: text = it->value == QLatin1String("true") ? QStringLiteral("Yes") : QStringLiteral("No"); break;
    case SourceFormatter::StringList: text = joinStringList(it->items); break;
    default: text = it->value; break;
    }
    // Only texts that differ are written. The comparison is with the stored spelling, so a Boolean
    // stored as "true" is rewritten as "Yes" even if the style keeps it on.
    if (settings.value(v) != text) v->setPropertyValue(text);
  }
  return true;
}

void TolmCodeEdit::setColorScheme(const QStringList &stored) {
  if (stored == appliedScheme()) return;
  appliedScheme() = stored;
  // The current scheme must be replaced before the loop, because applyColorScheme takes its
  // colours from it.
  EditorColorScheme::current() = EditorColorScheme::read(stored);
  // This covers hidden editors and those in other windows too; the cast skips all other widgets.
  for (QWidget *w : QApplication::allWidgets())
    if (auto *editor = qobject_cast<TolmCodeEdit *>(w)) editor->applyColorScheme();
}

// Fills static state that the editors share, so it can run again whenever settings change.
void TolmCodeEdit::readSettings(const EnvironmentSettings &settings) {
  CodeEdit::readSettings(settings);
  CompletionSettings &cs = completionSettings();
  cs.suggestWhileTyping = settingOn(settings, "Text Editor/Suggest Completion While Typing", true);
  cs.preprocessorSuggestions = settingOn(settings, "Text Editor/Preprocessor Definition Suggestions", true);
  cs.templateSuggestions = settingOn(settings, "Text Editor/Template Suggestions", true);
  bool ok = false;
  const int characters = settingText(settings, QStringLiteral("Text Editor/Template Suggestions Characters")).toInt(&ok);
  // Text that is no number, or none at all, gives 3. Numbers are held to 1 to 9: 0 becomes 1 and
  // 12 becomes 9.
  cs.templateCharacters = ok ? qBound(1, characters, 9) : 3;
  const QString parens = settingText(settings, SourceFormatter::keyPrefix() + QStringLiteral("SpaceBeforeParens"));
  // Only the exact choice "Always" turns this on; every other choice, or none, leaves it off.
  cs.spaceBeforeParens = parens.trimmed() == QLatin1String("Always");
  if (const GUIBuilder *builder = GUIBuilder::instance()) {
    // Clearing first keeps a repeated read from listing templates twice. Without a GUI builder the
    // earlier templates stay.
    cs.templates.clear();
    for (const GUITemplate &t : builder->templates()) cs.templates.append({t.key, t.name, t.expansion});
  }
  miniToolbarEnabled() = settingOn(settings, "Text Editor/Mini Toolbar", false);
  // The action of each mouse chord over the text, by its chord number.
  static const struct {
    int chord;
    const char *key;
  } chords[] = {{1, "Environment/Project Explorer/Middle Click Action"},
                {4, "Environment/Project Explorer/Shift+Middle Click Action"},
                {5, "Environment/Project Explorer/Shift+Right Click Action"},
                {6, "Environment/Project Explorer/Ctrl+Left Click Action"},
                {7, "Environment/Project Explorer/Ctrl+Middle Click Action"},
                {8, "Environment/Project Explorer/Ctrl+Right Click Action"},
                {9, "Environment/Project Explorer/Alt+Left Click Action"},
                {10, "Environment/Project Explorer/Alt+Middle Click Action"},
                {11, "Environment/Project Explorer/Alt+Right Click Action"}};
  // A setting that is undefined or blank stores an empty name, which replaces an action given to
  // the chord by an earlier read.
  for (const auto &c : chords) chordActionName(c.chord) = settingText(settings, QLatin1String(c.key)).trimmed();
  // The words that mark a comment, for every editor's colouring.
  auto tags = [&](const char *key) { return splitPropertyStringList(settingText(settings, QLatin1String(key)), false); };
  CodeEditCommentServices::setTags(tags("Text Editor/FIXME Tags"), tags("Text Editor/ATTENTION Tags"),
                                   tags("Text Editor/LINT Tags"));
  formattingOptions() = formattingOptionsOf(settings, false);
  // Without this check an undefined setting would be read as empty text and replace the current
  // scheme.
  if (settings.option(QStringLiteral("Text Editor/Color Scheme V4")))
    setColorScheme(splitPropertyStringList(settingText(settings, QStringLiteral("Text Editor/Color Scheme V4")), false));
}
