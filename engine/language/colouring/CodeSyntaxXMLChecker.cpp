#include "CodeSyntaxXMLChecker.h"

#include <QDomDocument>

void CodeSyntaxXMLChecker::setOptions(int options) {
  options_ = options;
  namespaceProcessing_ = (options & 0xF) == 0xF;
}

bool CodeSyntaxXMLChecker::check(const QString &text, QString *message, int *line, int *column, int options) {
  if (options != 0) setOptions(options);
  QDomDocument document;
  QString error;
  int l = 0, c = 0;
  if (document.setContent(text, namespaceProcessing_, &error, &l, &c)) {
    if (message) *message = QStringLiteral("Valid Syntax");
    return true;
  }
  errorMessage_ = error;
  errorLine_ = l;
  errorColumn_ = c;
  if (message) *message = error;
  if (line) *line = l;
  if (column) *column = c;
  return false;
}
