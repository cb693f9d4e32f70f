#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// $(name) expansion for the XML preprocessors and the attribute helpers.
// The property system installs the system-wide expander (with its global
// and system macro tables); until then the local expander below is used.

typedef QMap<QString, QString> XmlMacroMap;

// local: the caller's macros; useGlobal/useSystem: whether the global and
// the system macros are searched after them.
typedef QString (*XmlMacroExpander)(const XmlMacroMap &local, const QString &text, bool useGlobal,
                                    bool useSystem);

// Installs the expander; null restores the local one.  Returns the one
// installed before (null when it was the local one).
XmlMacroExpander installXmlMacroExpander(XmlMacroExpander expander);

// Expands with the installed expander.
QString expandXmlMacros(const XmlMacroMap &local, const QString &text, bool useGlobal, bool useSystem);

// The expansion of $(name) references shared by every expander, with M the
// macro character: "MM" gives one M; M(name) gives the value lookUp finds
// for name, else the reference as written; M(name:default) gives the default
// when the name is found nowhere; M(name::default) gives the default as
// written.  Parentheses nest inside a reference, and an unterminated one
// loses its M.  When a reference holds an M itself (and no "::"), what it
// gives is expanded again, on its own: one part of a text expands the same
// way whatever the rest of the text holds.  A value is otherwise never
// scanned again.  Expansion that does not resolve or end (a reference that
// gives itself, nesting deeper than maximumNesting, a result longer than
// maximumLength characters) gives the text as written, with a warning.
struct MacroExpansionLimits
{
  int maximumNesting = 32;
  int maximumLength = 1 << 20;
};
QString expandMacroReferences(const QString &text, const std::function<bool(const QString &name, QString &value)> &lookUp,
                              QChar macroCharacter = QLatin1Char('$'), MacroExpansionLimits limits = {});

// The local expander: $(name) gives the local value,
// else the current value of a date or time name (dateTimeMacroValue), else
// the default written after the first ':' ($(name:default)); a reference to
// nothing stays as written.  The rules are those of expandMacroReferences.
QString expandLocalMacros(const XmlMacroMap &local, const QString &text);

// The macros text of the preprocessors: pieces separated by ';' (a backslash
// makes the next character literal), each "name=value" (no '=' gives the
// whole piece as a name with an empty value); empty pieces are ignored and a
// later piece of the same name wins.  The pieces are laid over base.
XmlMacroMap readMacrosText(const QString &text, const XmlMacroMap &base = XmlMacroMap());

// A macro map from "name=value" texts: the name is the text before the
// first '=', the value the text after it (empty when there is no '=');
// a later entry of the same name wins.
XmlMacroMap macroMapFromList(const QStringList &definitions);

// A copy of base with every definition of additions set (additions win).
XmlMacroMap mergeMacroMaps(const XmlMacroMap &base, const XmlMacroMap &additions);
