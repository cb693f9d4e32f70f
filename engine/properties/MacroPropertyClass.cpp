/*
 * Turns a macro name into a String property definition, so that "PATH" is keyed and shown as
 * "$(PATH)".
 */
#include "MacroPropertyClass.h"

namespace {
QString reference(const QString &name)
{
  return QStringLiteral("$(") + name + QLatin1Char(')');
}
} // namespace

// No default text is passed, so it stays null; macroName_ keeps the bare name.
MacroPropertyClass::MacroPropertyClass(const QString &macroName, bool system,
                                       const QString &description)
  : PropertyClass(reference(macroName), String, QStringLiteral("Properties"),
                  system ? QStringLiteral("System Macro Values")
                         : QStringLiteral("(Build Macro Values)"),
                  reference(macroName), description),
    macroName_(macroName), system_(system)
{
}

MacroPropertyClass::~MacroPropertyClass() = default;
