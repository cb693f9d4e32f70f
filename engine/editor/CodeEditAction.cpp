#include "CodeEditAction.h"

#include "CodeEditDocument.h"

QString CodeEditAction::shortened(const QString &text) {
  return text.size() > 10 ? text.left(10) + QStringLiteral("...") : text;
}

void CodeEditInsertAction::undo(CodeEditDocument *d) {
  d->deleteText(start, end, false);
  d->setCaret(start);
}
void CodeEditInsertAction::redo(CodeEditDocument *d) {
  d->insertText(start, text, false);
  d->setCaret(end);
}
QString CodeEditInsertAction::description() const {
  return QStringLiteral("Insert \"") + shortened(text) + QLatin1Char('"');
}

void CodeEditDeleteAction::undo(CodeEditDocument *d) {
  d->insertText(start, text, false);
  d->setCaret(end);
}
void CodeEditDeleteAction::redo(CodeEditDocument *d) {
  d->deleteText(start, end, false);
  d->setCaret(start);
}
QString CodeEditDeleteAction::description() const {
  return QStringLiteral("Delete \"") + shortened(text) + QLatin1Char('"');
}

void CodeEditReplaceAction::undo(CodeEditDocument *d) {
  d->replaceText(position, newText, oldText, false);
  d->setCaret(CodeEditDocument::textEnd(position, oldText));
}
void CodeEditReplaceAction::redo(CodeEditDocument *d) {
  d->replaceText(position, oldText, newText, false);
  d->setCaret(CodeEditDocument::textEnd(position, newText));
}
QString CodeEditReplaceAction::description() const {
  return QStringLiteral("Replace \"") + shortened(oldText) + QLatin1Char('"');
}
