#pragma once
// Texts of the GUI description by key: widgets take their captions and
// hints from it by the part of their object name before the first ":"
// ("find-dialog:flat" reads "find-dialog.caption").  The program installs
// the source when it has loaded its GUI description; without one every
// text is null.

#include <QString>

#include <functional>

typedef std::function<QString(const QString &key)> GuiTextSource;
// Returns the previous source.
GuiTextSource setGuiTextSource(GuiTextSource source);
// The text of the key, or a null string.
QString guiText(const QString &key);
// The key part of an object name: the text before the first ":".
QString guiKeyOf(const QString &objectName);
