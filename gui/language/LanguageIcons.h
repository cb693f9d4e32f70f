#pragma once
// The small pictures of the language windows: symbol classes (each in a
// global and a local form), outline rows, groups and documents, drawn once
// at 16x16 and kept.

#include <QIcon>

namespace LanguageIcons
{
enum Glyph { Function, Variable, Section, Label, Equate, SourceFile, Folder, Class, Structure, Typedef, Directive,
             Define, Include, CommentTag, AccessSection, Page, Task, Phantom, Reference, Declaration };

// A local symbol's picture carries a small padlock.
QIcon icon(Glyph glyph, bool local = false);
} // namespace LanguageIcons
