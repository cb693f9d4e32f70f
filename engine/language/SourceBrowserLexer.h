#pragma once

#include "SourceBrowserEventInterface.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class SourceBrowserContainer;

// The tokens of C and C++ text without a preprocessor: directive lines are
// reported and never tokenised, `#define`s become macros of the model, block
// comments become the pending comment (or documentation text, or region
// markers) and line comments may carry tags.
class SourceBrowserLexer
{
public:
  enum Token {
    End = 0,
    Class = 256,
    Extern,
    Public,
    Protected,
    Private,
    Const,
    Volatile,
    Register,
    Union,
    Static,
    Virtual,
    Enum,
    Typedef,
    Friend,
    Struct,
    Using,
    Operator,
    Template,
    Throw,
    Namespace,
    Ellipsis,
    Identifier,
    Scope,
    Number,
    String
  };

  SourceBrowserLexer(SourceBrowserLineIterator *lines, SourceBrowserEventInterface *listener,
                     SourceBrowserContainer *root, const QStringList &commentTags);

  int nextToken();
  void pushBack(int code, const QString &text);
  void setSkipping(bool on) { skipping = on; }
  // 1-based.
  int tokenLine() const { return tokenLineNumber; }
  const QString &identifier() const { return identifierText; }
  const QString &regionName() const { return region; }
  void pendingComment(QString &text, int &firstLine, int &lastLine) const
  {
    text = pending;
    firstLine = pendingFirst;
    lastLine = pendingLast;
  }
  void clearPendingComment();
  const QString &documentText() const { return document; }
  // 1-based number of the line being read.
  int currentLine() const { return lineNumber; }

  static const ushort endOfInput = 0xffff;

private:
  void advanceCharacter();
  void fetchLine();
  void recordMacro(const QString &directive);
  void skipLiteral(ushort quote);
  void lineComment();
  void blockComment();

  SourceBrowserLineIterator *lines;
  SourceBrowserEventInterface *listener;
  SourceBrowserContainer *root;
  QStringList tags;

  QString line;
  int position = 0;
  bool lineFeedGiven = true;
  bool ended = false;
  ushort current = '\n';
  int lineNumber = 0;
  int tokenLineNumber = 0;
  QString identifierText;
  bool skipping = false;
  // Within a block comment a line starting with "#" is comment text.
  bool inBlockComment = false;
  QList<QPair<int, QString>> pushed;
  QString pending;
  int pendingFirst = -1;
  int pendingLast = -1;
  QString document;
  QString region;
};
