/*
 * Turns runs of equal style numbers into Qt character formats, one text block at a time. The
 * numbers come from the callback given at construction, asked by 0-based block number, and their
 * looks from the colour scheme current at that moment.
 */
#include "DisassemblyHighlighter.h"

#include "EditorColorScheme.h"

#include <QTextCharFormat>

DisassemblyHighlighter::DisassemblyHighlighter(QTextDocument *document, Styles styles)
  : QSyntaxHighlighter(document), styles_(std::move(styles))
{
}

void DisassemblyHighlighter::highlightBlock(const QString &text)
{
  if (!styles_)
    return;
  const QVector<int> styles = styles_(currentBlock().blockNumber());
  const EditorColorScheme &scheme = EditorColorScheme::current();
  int from = 0;
  // Ends at the shorter of text and styles, so characters without a style keep the default look.
  // Styles 3, 3, 5 give two runs: from 0 to 2 and from 2 to 3.
  while (from < text.size() && from < styles.size()) {
    const int style = styles[from];
    int to = from + 1;
    while (to < text.size() && to < styles.size() && styles[to] == style)
      ++to;
    if (style >= 0 && style < EditorColorScheme::TextStyles) {
      const ColorSchemeEntry &entry = scheme.entries[style];
      QTextCharFormat format;
      if (entry.text.isValid())
        format.setForeground(entry.text);
      if (entry.background.isValid())
        format.setBackground(entry.background);
      if (entry.flags & ColorSchemeEntry::Bold)
        format.setFontWeight(QFont::Bold);
      if (entry.flags & ColorSchemeEntry::Italic)
        format.setFontItalic(true);
      if (entry.flags & ColorSchemeEntry::Underline)
        format.setFontUnderline(true);
      setFormat(from, to - from, format);
    }
    from = to;
  }
}
