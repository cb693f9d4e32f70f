#pragma once
// The methods or the #include lines of one editor's file, as the symbol
// index reports them, narrowed by a typed key.  Also the editor's index
// helpers: the translation unit of its text and the line of the next or
// previous function.

#include "MatchIterator.h"

#include <QList>
#include <QPointer>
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
  // True while the index was answering another call when the entries were
  // to be read: there are none yet, and load() reads them later.
  bool pending() const { return pending_; }
  // Reads the entries of the editor's file, unless the index is still in
  // another call; true when it read them.
  bool load();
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
  QPointer<CodeEdit> editor_;
  bool pending_ = false;
  QList<Entry> entries_;
};
