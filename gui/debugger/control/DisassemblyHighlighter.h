#pragma once
// Colours the disassembly listing's lines with the current colour scheme's
// text styles, each character by the style its view gives it.

#include <QSyntaxHighlighter>

#include <functional>

class DisassemblyHighlighter : public QSyntaxHighlighter
{
  Q_OBJECT
public:
  // The styles of a line (0-based), one per character.
  using Styles = std::function<QVector<int>(int line)>;
  DisassemblyHighlighter(QTextDocument *document, Styles styles);

protected:
  void highlightBlock(const QString &text) override;

private:
  Styles styles_;
};
