#pragma once
// The methods or the #include lines of one editor's file, as the symbol
// index reports them, narrowed by a typed key.  Also the editor's index
// helpers: the translation unit of its text and the line of the next or
// previous function.

#include "MatchIterator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CodeEdit;

class MethodMatcher : public MatchIterator {
public:
  struct Entry {
    QString lineText; // the #include line as the editor holds it; empty for a method
    QString name;
    QString displayName;
    QString scope;
    int line = 0; // 0-based
  };
  // Mode 1: methods; mode 0: include lines.
  MethodMatcher(int mode, CodeEdit *editor);
  QList<MatchData> matches(const QString &key) override;
  const QList<Entry> &entries() const { return entries_; }
  int mode() const { return mode_; }

  // The compile arguments of a file in its project (the path last), empty
  // when the file is in no loaded project: then there is no index data.
  typedef std::function<QStringList(const QString &path)> CompileArguments;
  static void setCompileArguments(CompileArguments arguments);
  static QStringList compileArguments(const QString &path);

  // The 0-based line of the next function below the caret (2147483647 for
  // none) or the previous one above it (-1 for none).
  static int functionLine(CodeEdit *editor, bool next);

  // The icons of the two kinds of entries.
  static QPixmap includeIcon();
  static QPixmap methodIcon();

private:
  int mode_;
  QList<Entry> entries_;
};
