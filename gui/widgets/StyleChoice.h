#pragma once
// Which widget style the program uses: the value of the setting
// "Environment/General/Skin" (0 the base style, 1 Office 2007, 2 Mac,
// anything else Office 2007), unless "-nostyle" was given.

#include <QString>

class QApplication;
class QStyle;
class StyleCustomizer;

enum class Skin { OfficeXP = 0, Office2007 = 1, Mac = 2 };

// A new style for a setting value; the caller owns it.
QStyle *createStyle(int skin);
// The customizer of a style of this library, null for the base style and others.
StyleCustomizer *styleCustomizer(QStyle *style);
// The style's look: 0, 1 or 2, -1 for a style that is not ours.
int skinOfStyle(const QStyle *style);
// True when the command line asks to keep the platform's style.
bool noStyleRequested(const QStringList &arguments);
// Makes the style for the value the application's style (the application
// takes it over) unless "-nostyle" is among the arguments; widgets that have
// a style of their own keep it.  Returns whether a style was set.
bool applySkin(int skin, const QStringList &arguments);
