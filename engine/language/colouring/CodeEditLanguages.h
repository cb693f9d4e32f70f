#pragma once
// The languages the editors colour: one long-lived parser per language,
// registered under a menu name (an ampersand marks the accelerator) and its
// file-name extensions, and the syntax checkers by extension.

#include "CodeEditColourParser.h"
#include "CodeSyntaxChecker.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CodeEditLanguages {
public:
  struct Language {
    QString menuName;
    QStringList extensions;
    std::shared_ptr<CodeEditColourParser> parser;
  };
  struct Checker {
    QString menuName;
    QStringList extensions;
    std::shared_ptr<CodeSyntaxChecker> checker;
  };

  // The standard table (the main window's registration order).
  CodeEditLanguages();
  static CodeEditLanguages &instance();

  void registerParser(const QString &menuName, const QStringList &extensions, CodeEditColourParser *parser);
  void registerChecker(const QString &menuName, const QStringList &extensions, CodeSyntaxChecker *checker);

  const std::vector<Language> &languages() const { return languages_; }
  // The parser for a file name by its extension (exact comparison, so "S"
  // and "s" may differ), or null.
  CodeEditColourParser *parserForFile(const QString &fileName) const;
  CodeEditColourParser *parserForMenuName(const QString &menuName) const;
  CodeSyntaxChecker *checkerForFile(const QString &fileName) const;

private:
  std::vector<Language> languages_;
  std::vector<Checker> checkers_;
};
