/*
 * Cuts a source line into the expressions it names and shows their values in a watch view. A small
 * scanner reads the line token by token, and its recursive term step collects names, leaving out
 * calls, keywords and duplicates. An update first decides whether the old rows survive, relists
 * the view, and then evaluates each collected expression into its row. Row ages decide when a row
 * is dropped.
 */
#include "AutosWindow.h"

#include "ParserException.h"
#include "VariableViewItem.h"
#include "WatchVariableView.h"

#include <QSet>

namespace {

// The words of C and C++ that are never variables.
const QSet<QString> &keywords()
{
  static const QSet<QString> words = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
    "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "bool",
    "true", "false", "class", "delete", "new", "namespace", "nullptr", "operator", "private", "protected",
    "public", "template", "this", "throw", "try", "catch", "typename", "using", "virtual", "NULL", "_Bool"};
  return words;
}

// The scanner of one line.
class Scanner
{
public:
  enum Token { End, Identifier, Other, Open, Close, Dot, OpenBracket, CloseBracket };

  explicit Scanner(const QString &text) : text(text) { next(); }

  // Leaves the token in the text from start up to position. At the end of the line token becomes
  // End and stays so on further calls.
  void next()
  {
    // White space and comments.
    for (;;) {
      while (position < text.size() && text.at(position).isSpace())
        ++position;
      if (text.mid(position, 2) == QLatin1String("//")) {
        position = int(text.size());
      } else if (text.mid(position, 2) == QLatin1String("/*")) {
        const int end = int(text.indexOf(QLatin1String("*/"), position + 2));
        position = end < 0 ? int(text.size()) : end + 2;
        continue;
      }
      break;
    }
    start = position;
    if (position >= text.size()) {
      token = End;
      return;
    }
    const QChar c = text.at(position);
    if (c.isLetter() || c == QLatin1Char('_')) {
      while (position < text.size() && (text.at(position).isLetterOrNumber() || text.at(position) == QLatin1Char('_')))
        ++position;
      token = Identifier;
      return;
    }
    if (c.isDigit()) {
      // Letters belong to the run, so 0x1F is one token and x1F is not taken for a name.
      while (position < text.size() && text.at(position).isLetterOrNumber())
        ++position;
      token = Other;
      return;
    }
    ++position;
    token = c == QLatin1Char('(')   ? Open
            : c == QLatin1Char(')') ? Close
            : c == QLatin1Char('.') ? Dot
            : c == QLatin1Char('[') ? OpenBracket
            : c == QLatin1Char(']') ? CloseBracket
                                    : Other;
  }

  // Moves on by at least one token unless the line has ended, which lets the loop in scanLine
  // finish. In "p.x[2] = y" it watches p, p.x, p.x[2] and y: the text from the first name grows
  // with each member or index.
  void term()
  {
    if (token == Identifier) {
      const int first = start;
      const QString candidate = text.mid(start, position - start);
      next();
      if (token != Open)
        watch(candidate);
      while (token == OpenBracket || token == Dot) {
        if (token == OpenBracket) {
          next();
          term();
          if (token != CloseBracket)
            break;
          watch(text.mid(first, position - first));
        } else {
          next();
          if (token != Identifier)
            continue;
          watch(text.mid(first, position - first));
        }
        next();
      }
      while (token == Other)
        next();
      if (token != End)
        term();
    } else if (token == Open) {
      next();
      term();
      if (token == Close)
        next();
    } else {
      do
        next();
      while (token == Other);
    }
  }

  void watch(const QString &candidate)
  {
    const QString trimmed = candidate.trimmed();
    if (!keywords().contains(trimmed) && !found.contains(trimmed))
      found << trimmed;
  }

  QString text;
  int position = 0;
  int start = 0;
  Token token = End;
  QStringList found;
};

} // namespace

AutosWindow::AutosWindow(DebugWindowHost *host, QWidget *parent)
  : VariableWindow(host, QStringLiteral("&Autos"), QStringLiteral("AutosWindow"), parent,
                   QStringLiteral("$ide_autos_window")),
    autos_(new WatchVariableView(host, this))
{
  setVariableView(autos_, QStringLiteral("No autos"));
}

QStringList AutosWindow::scanLine(const QString &line)
{
  Scanner scanner(line);
  int guard = 0;
  while (scanner.token != Scanner::End && ++guard < 10000)
    scanner.term();
  return scanner.found;
}

void AutosWindow::updateDisplay()
{
  showStateText();
  // Level 0 drops every row, so without a stop in between nothing old is left to compare with.
  if (!stopped_)
    autos_->dropAgedRows(0);
  const EvaluationContext context = autos_->frameContext();
  autos_->update(context);
  stopped_ = false;
  if (!context.frame)
    return;
  // Ages rise before the scan, and merge puts a new or changed row back to 0. What stands at 2 or
  // more afterwards is dropped below.
  autos_->ageRows();
  const QString line = lineSource_ ? lineSource_() : QString();
  for (const QString &candidate : scanLine(line)) {
    // With its own row as the parent, an expression known to the view finds that row and updates
    // it; null lets it become a new top-level row.
    autos_->setCurrentParent(autos_->findTopLevel(candidate));
    try {
      autos_->evaluateInto(context, candidate, candidate);
    } catch (const ParserException &) {
    }
    autos_->setCurrentParent(nullptr);
  }
  autos_->dropAgedRows(2);
}

void AutosWindow::reset()
{
  VariableWindow::reset();
  autos_->dropAgedRows(0);
}
