#pragma once
// Well-formedness of XML by Qt's DOM parser; namespace processing when the
// low four bits of the options are all set.

#include "CodeSyntaxChecker.h"

class CodeSyntaxXMLChecker : public CodeSyntaxChecker {
public:
  CodeSyntaxXMLChecker() { setOptions(0); }
  bool check(const QString &text, QString *message, int *line, int *column, int options) override;
  void setOptions(int options) override;

  int options() const { return options_; }
  bool namespaceProcessing() const { return namespaceProcessing_; }
  QString errorMessage() const { return errorMessage_; }
  int errorLine() const { return errorLine_; }
  int errorColumn() const { return errorColumn_; }

private:
  int options_ = 0;
  bool namespaceProcessing_ = false;
  QString errorMessage_;
  int errorLine_ = 0;
  int errorColumn_ = 0;
};
