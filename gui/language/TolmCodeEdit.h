#pragma once
// The editor the IDE opens for source documents: a CodeEdit that colours
// its lines with the parser registered for the file's extension and the
// current colour scheme.

#include "CodeEdit.h"

#include <QColor>
#include <QVector>

class CodeEditColourParser;

class TolmCodeEdit : public CodeEdit {
  Q_OBJECT
public:
  // kind: 0 source editor, 2 disassembly editor.
  explicit TolmCodeEdit(QWidget *parent = nullptr, int kind = 0);

  // Loads the file and chooses its parser by extension.
  bool loadFile(const Path &path);
  // Chooses the parser for a file name (none: plain text).
  void chooseParser(const QString &fileName);
  void setParser(CodeEditColourParser *parser);
  CodeEditColourParser *parser() const { return parser_; }
  int editorKind() const { return kind_; }
  // Code completion works for C and C++ sources only.
  bool completionEnabled() const { return completionEnabled_; }

  // The text colours of the 17 parser styles in the standard scheme.
  static QColor styleColour(int style);
  // The colours of a line's display characters from the parser's marked-up
  // line: tabs take as many columns as the display text gives them.
  QVector<QRgb> lineColours(int line, const QString &displayText);

private:
  CodeEditColourParser *parser_ = nullptr;
  int kind_ = 0;
  bool completionEnabled_ = false;
};
