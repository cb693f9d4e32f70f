#pragma once
// The colours and font styles of the editor's 17 text styles and the 9
// colours of its bands and marks; eight built-in schemes, and the stored
// form kept in "Text Editor/Color Scheme V4".

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

struct ColorSchemeEntry {
  enum Flag { Bold = 1, Italic = 2, Underline = 4 };
  int flags = 0;
  QColor text;        // unset: the editor's own
  QColor background;  // text styles only
};

struct EditorColorScheme {
  enum { Entries = 26, TextStyles = 17, Background = 17, Selection = 18, CursorLine = 25 };
  QString name;
  ColorSchemeEntry entries[Entries];

  static QList<EditorColorScheme> builtIn();
  // The option page's label of an entry.
  static QString label(int entry);
  // "Automatic" is an unset colour, any other text a named one.
  static QColor colourFromText(const QString &text);
  // An empty list is built-in scheme 0; a missing or empty element takes
  // that scheme's entry.
  static EditorColorScheme read(const QStringList &stored);
  QStringList write() const;
  // The scheme every editor paints with.
  static EditorColorScheme &current();
};
