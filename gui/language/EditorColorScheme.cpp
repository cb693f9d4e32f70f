#include "EditorColorScheme.h"

namespace {

// Entries of a built-in scheme: "index=text[/background][,b][,i]" joined
// by ";".
struct BuiltIn {
  const char *name, *entries;
};

const BuiltIn builtIns[] = {
    {"Morvalen Standard",
     "1=#c00000;2=#008000,i;3=#000080,b;4=#808080;5=#ff9900,b;6=#008080;7=#000000;8=#000080;9=#000000,b;"
     "10=#ffffff/#ff0000;11=#ffff00/#ff6600;12=#ff6600;13=#808080;14=#000080;15=#000000;16=#008000,i;"
     "18=#ffeb9c;19=#ffffb7;20=#bcffba;21=#eaffee;22=#ffddb4;23=#f9cca7;24=#d62430"},
    {"Morvalen Dark",
     "0=#808080;1=#bc8a74;2=#608b4e,i;3=#569cd6;4=#808080;5=#ff9900,b;6=#008080;7=#c0c0c0;8=#000080;9=#666699;"
     "10=#ffffff/#ff0000;11=#ffff00/#ff6600;12=#ff6600;13=#808080;14=#000080;15=#000000;16=#008000,i;"
     "17=#1a1a1a;18=#434343;19=#ffffb7;20=#bcffba;21=#eaffee;22=#ffddb4;23=#f9cca7;24=#d62430;25=#333333"},
    {"Morvalen High Contrast",
     "1=#ff0000;2=#008000,i;3=#000080,b;4=#808080;5=#800080;6=#008080;7=#000000;8=#000080;9=#000000,b;"
     "10=#ffffff/#ff0000;11=#ffff00/#ff6600;12=#ff6600;16=#008000"},
    {"Microsoft Visual C++",
     "1=#ff0000;2=#008000;3=#0000ff;4=#808080;5=#800080;6=#008080;8=#000080;9=,b;"
     "10=#ffffff/#ff0000;11=#ffff00/#ff6600;12=#ff6600"},
    {"Borland C++Builder",
     "0=#000000;2=#000080,i;3=#000000,b;4=#000000;6=#008000;9=#000000,b;10=#ffffff/#ff0000;11=#ffff00/#ff6600;"
     "12=#ff6600"},
    {"Borland C++ 3.x",
     "0=#ffff00;1=#00ffff;2=#c0c0c0;3=#ffffff;4=#808080;5=#ffffff;6=#00ff00;7=#ffffff;8=#ffffff;9=#ffff00,b;"
     "10=#ffffff/#ff0000;11=#ffff00/#ff6600;12=#ff6600;13=#808080;14=#000080;15=#c0c0c0;17=#000080;"
     "18=#808080;19=#cc99ff;20=#008000;25=#333399"},
    {"Project Builder",
     "1=#891315;2=#236e25;3=#700f50;4=#808080;6=#683821;8=#700f50;9=#000000,b;10=#ffffff/#ff0000;"
     "11=#ffff00/#ff6600;12=#ff6600;18=#bfd8fa"},
    {"SlickEdit",
     "1=#008080;2=#008000,i;3=#800080,b;4=#808080;6=#808000;7=#000000;8=#000080;9=#000000,b;"
     "10=#ffffff/#ff0000;11=#ffff00/#ff6600;12=#ff6600;18=#d0d0d0"},
};

} // namespace

QList<EditorColorScheme> EditorColorScheme::builtIn() {
  QList<EditorColorScheme> list;
  for (const BuiltIn &b : builtIns) {
    EditorColorScheme s;
    s.name = QLatin1String(b.name);
    for (const QString &e : QString::fromLatin1(b.entries).split(QLatin1Char(';'))) {
      const int eq = int(e.indexOf(QLatin1Char('=')));
      const int index = e.left(eq).toInt();
      const QStringList parts = e.mid(eq + 1).split(QLatin1Char(','));
      ColorSchemeEntry &entry = s.entries[index];
      const QStringList colours = parts.front().split(QLatin1Char('/'));
      if (!colours.value(0).isEmpty()) entry.text = QColor(colours.value(0));
      if (!colours.value(1).isEmpty()) entry.background = QColor(colours.value(1));
      for (int i = 1; i < parts.size(); ++i)
        entry.flags |= parts[i] == QLatin1String("b") ? ColorSchemeEntry::Bold : ColorSchemeEntry::Italic;
    }
    list << s;
  }
  return list;
}

QString EditorColorScheme::label(int entry) {
  static const char *labels[Entries] = {"Text", "Literal", "Comment", "Keyword", "Disassembly", "XML Markup",
                                        "Preprocessor Control", "Operator", "Register", "Function", "FIXME",
                                        "ATTENTION", "Lint", "DocGen Keyword", "DocGen Argument",
                                        "DocGen Code/Verbatim", "XML Attribute", "Background", "Selection",
                                        "Find Highlight", "Focused Execution Line", "Non-focused Execution Line",
                                        "Brace-Match Fill", "Brace-Match Connector",
                                        "Brace-Match Misaligned Connector", "Cursor Line Highlight"};
  return entry >= 0 && entry < Entries ? QLatin1String(labels[entry]) : QString();
}

QColor EditorColorScheme::colourFromText(const QString &text) {
  return text == QLatin1String("Automatic") || text.isEmpty() ? QColor() : QColor(text);
}

EditorColorScheme EditorColorScheme::read(const QStringList &stored) {
  const EditorColorScheme standard = builtIn().front();
  if (stored.isEmpty()) return standard;
  EditorColorScheme s;
  s.name = stored.front();
  for (int i = 0; i < Entries; ++i) {
    const QString element = stored.value(i + 1);
    if (element.isEmpty()) {
      s.entries[i] = standard.entries[i];
      continue;
    }
    const QStringList parts = element.split(QLatin1Char(','));
    s.entries[i].flags = parts.value(0).toInt();
    s.entries[i].text = colourFromText(parts.value(1));
    s.entries[i].background = colourFromText(parts.value(2));
  }
  return s;
}

QStringList EditorColorScheme::write() const {
  QStringList out{name};
  auto text = [](const QColor &c) { return c.isValid() ? c.name() : QStringLiteral("Automatic"); };
  for (const ColorSchemeEntry &e : entries)
    out << QStringLiteral("%1,%2,%3").arg(e.flags).arg(text(e.text), text(e.background));
  return out;
}

EditorColorScheme &EditorColorScheme::current() {
  static EditorColorScheme scheme = builtIn().front();
  return scheme;
}
