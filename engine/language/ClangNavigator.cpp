#include "ClangNavigator.h"

#include <QFileInfo>
#include <QRegularExpression>

QString ClangNavigator::includeOperand(const QString &lineText)
{
  if (!lineText.trimmed().startsWith(QLatin1String("#include")))
    return QString();
  static const QRegularExpression include(QStringLiteral("#include\\s*(<.*>|\".*\")"),
                                          QRegularExpression::InvertedGreedinessOption);
  const QRegularExpressionMatch m = include.match(lineText);
  return m.hasMatch() ? m.captured(1) : QString();
}

bool ClangNavigator::locate(const ClangCursor &cursor, ClangLocation *place)
{
  int l = 0, c = 0;
  const QString file = bridge_->cursorLocation(cursor, l, c);
  if (file.isEmpty())
    return false;
  if (place) {
    place->fileName = file;
    place->line = l;
    place->column = c;
  }
  return true;
}

bool ClangNavigator::goTo(ClangTranslationUnit unit, const QString &fileName, int line, int column, bool definition,
                          const QList<ProjectSource> &sources, ClangLocation *place, QString *usr)
{
  if (!bridge_ || !unit || bridge_->isBusy())
    return false;
  const ClangCursor cursor = bridge_->cursorAt(unit, fileName, line, column);
  if (bridge_->isNullCursor(cursor))
    return false;
  const ClangCursor referenced = bridge_->referencedCursor(cursor);
  if (usr && !bridge_->isNullCursor(referenced))
    *usr = bridge_->cursorUSR(referenced);
  ClangCursor target;
  if (!definition) {
    target = referenced;
  } else {
    const ClangCursor own = bridge_->cursorDefinition(cursor);
    if (!bridge_->isNullCursor(own) && bridge_->isCursorDefinition(own)) {
      target = own;
    } else if (!bridge_->isNullCursor(referenced)) {
      int l = 0, c = 0;
      const QString declaringFile = bridge_->cursorLocation(referenced, l, c);
      const QString baseName = QFileInfo(declaringFile).fileName().section(QLatin1Char('.'), 0, 0);
      // The source named like the declaring file first (calc.c for
      // calc.h), then the others: a prototype written in the caller's own
      // file names no source.
      QList<const ProjectSource *> order;
      for (const ProjectSource &s : sources)
        if (s.path != fileName && QFileInfo(s.path).fileName().section(QLatin1Char('.'), 0, 0) == baseName)
          order.append(&s);
      for (const ProjectSource &s : sources)
        if (s.path != fileName && !order.contains(&s))
          order.append(&s);
      for (const ProjectSource *source : order) {
        const ProjectSource &s = *source;
        const ClangTranslationUnit other = bridge_->parse(0, {}, s.arguments, false, false);
        if (!other)
          continue;
        ClangCursor found = referenced;
        const bool hit = bridge_->findDefinition(other, found) && locate(found, place);
        bridge_->disposeTranslationUnit(other);
        if (hit)
          return true;
      }
      target = own;
    }
  }
  if (bridge_->isNullCursor(target) || bridge_->equalCursors(target, cursor))
    return false;
  return locate(target, place);
}
