#pragma once
// Going from a place in a C or C++ source to the symbol's definition or
// declaration through the libclang bridge, looking into the project's other
// sources when the editor's own translation unit only declares the symbol.

#include "ClangInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

class ClangNavigator
{
public:
  // A source of the project that may hold the definition: its path and the
  // whole compile command line (the path last).
  struct ProjectSource
  {
    QString path;
    QStringList arguments;
  };

  // The include operand of an #include line with its delimiters ("<x.h>"
  // or "\"x.h\""); empty when the line is no include directive.
  static QString includeOperand(const QString &lineText);

  explicit ClangNavigator(ClangInterface *bridge) : bridge_(bridge) {}

  // Finds the definition (or, with definition false, the declaration) of
  // the symbol at a 1-based line and column of the unit's file.  The other
  // sources are parsed and searched when the unit itself holds no
  // definition, those whose base name equals the declaring file's first.  True with the place
  // when a target other than the cursor itself was found; symbol gets the
  // referenced cursor's spelling and usr its USR either way.
  bool goTo(ClangTranslationUnit unit, const QString &fileName, int line, int column, bool definition,
            const QList<ProjectSource> &sources, ClangLocation *place, QString *usr = nullptr);

private:
  bool locate(const ClangCursor &cursor, ClangLocation *place);
  ClangInterface *bridge_;
};
