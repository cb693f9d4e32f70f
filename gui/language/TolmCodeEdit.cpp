#include "TolmCodeEdit.h"

#include "CodeEditColourParser.h"
#include "CodeEditLanguages.h"

TolmCodeEdit::TolmCodeEdit(QWidget *parent, int kind) : CodeEdit(parent), kind_(kind) {
  setLineColourer([this](int line, const QString &text) { return lineColours(line, text); });
}

bool TolmCodeEdit::loadFile(const Path &path) {
  chooseParser(path.toString());
  return load(path);
}

void TolmCodeEdit::chooseParser(const QString &fileName) {
  setParser(CodeEditLanguages::instance().parserForFile(fileName));
  const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
  const QString ext = dot >= 0 ? fileName.mid(dot + 1) : QString();
  completionEnabled_ = QStringList{"c", "cpp", "cxx", "cc", "h", "hpp", "hxx"}.contains(ext);
}

void TolmCodeEdit::setParser(CodeEditColourParser *parser) {
  parser_ = parser;
  document()->buffer().setParser(parser);
  update();
}

QColor TolmCodeEdit::styleColour(int style) {
  // "Morvalen Standard": text colours of entries 0 to 16.
  static const char *colours[17] = {"#000000", "#c00000", "#008000", "#000080", "#808080", "#ff9900",
                                    "#008080", "#000000", "#000080", "#000000", "#ffffff", "#ffff00",
                                    "#ff6600", "#808080", "#000080", "#000000", "#008000"};
  return QColor(QLatin1String(colours[qBound(0, style, 16)]));
}

QVector<QRgb> TolmCodeEdit::lineColours(int line, const QString &displayText) {
  QVector<QRgb> out;
  if (!parser_) return out;
  const unsigned short *m = document()->buffer().styledLine(line);
  if (!m) return out;
  QRgb table[17];
  for (int s = 0; s < 17; ++s) table[s] = styleColour(s).rgba();
  out.reserve(displayText.size());
  QRgb current = table[0];
  for (; *m; ++m) {
    if (*m == Colour::Marker) {
      const unsigned short code = *++m;
      if (code <= 16) current = table[code];
      continue;
    }
    if (*m == '\t') {
      // The display text holds the spaces the tab became.
      int n = 1;
      while (out.size() + n < displayText.size() && n < tabSize() &&
             (out.size() + n) % tabSize() != 0)
        ++n;
      for (int k = 0; k < n; ++k) out << current;
    } else {
      out << current;
    }
  }
  return out;
}
