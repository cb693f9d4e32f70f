/*
 * Evaluates each named top-level row again and puts the result, or the reason there is none, into
 * that row. Children are marked stale before the evaluation and those still stale afterwards are
 * deleted, so members that no longer exist go. One row's failure doesn't stop the others.
 */
#include "WatchVariableView.h"

#include "ParserException.h"
#include "VariableViewItem.h"
#include "WatchExpressionCheck.h"

void WatchVariableView::update(const EvaluationContext &context)
{
  // The rows are collected first, without the empty row for typing.
  QList<VariableViewItem *> rows;
  for (VariableViewItem *row : topLevelRows())
    if (!row->text(ExpressionColumn).isEmpty())
      rows << row;
  suspendSorting();
  for (VariableViewItem *row : rows) {
    // A watch that would change the program is never evaluated again.
    const QString effect = WatchExpressionCheck::sideEffect(row->expression);
    if (!effect.isEmpty()) {
      row->state = VariableViewItem::Error;
      for (int c = 1; c < 5; ++c)
        row->setText(c, QString());
      row->setText(ValueColumn, QStringLiteral("not evaluated: '%1' would change the program").arg(effect));
      row->setColumnStyle(ValueColumn, 0);
      continue;
    }
    setCurrentParent(row);
    // The frame comes from the caller, but file and line are the row's own, so names resolve where
    // the watch was made.
    EvaluationContext c = context;
    c.sourceFile = row->fileContext.toString();
    c.line = row->lineContext;
    for (int i = 0; i < row->childCount(); ++i)
      markStale(dynamic_cast<VariableViewItem *>(row->child(i)), true);
    try {
      evaluateInto(c, row->text(ExpressionColumn), row->expression);
    } catch (const ParserException &e) {
      row->state = VariableViewItem::Error;
      for (int col = 1; col < 5; ++col)
        row->setText(col, QString());
      row->setText(ValueColumn, e.message());
      row->setColumnStyle(ValueColumn, 0);
      row->setFlags(row->flags() & ~Qt::ItemIsEditable);
      // Children listed before the failure are marked too, so deleteStale leaves none under an
      // error text.
      markStale(row, false);
    }
    deleteStale(row);
  }
  setCurrentParent(nullptr);
  resumeSorting();
  ensureEmptyRow();
  selectionChanged();
}

void WatchVariableView::ensureEmptyRow()
{
  if (!keepsEmptyRow_)
    return;
  // One nameless row is enough, so repeated calls add nothing.
  for (VariableViewItem *row : topLevelRows())
    if (row->text(ExpressionColumn).isEmpty())
      return;
  QTreeWidgetItem *last = topLevelItemCount() ? topLevelItem(topLevelItemCount() - 1) : nullptr;
  auto *row = new VariableViewItem(this, last);
  row->setFlags(row->flags() | Qt::ItemIsEditable);
}
