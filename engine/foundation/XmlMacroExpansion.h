#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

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

// The local expander: one pass over the text; $(name) gives the local value,
// else the current value of a date or time name (dateTimeMacroValue), else
// the default written after the first ':' ($(name:default)); a reference to
// nothing stays as written.  Parentheses nest inside a reference.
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
