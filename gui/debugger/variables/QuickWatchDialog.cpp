/*
 * Evaluates one typed expression into a tree, using the selected frame but the source position
 * given at construction. Return in the edit and calls from outside both end in evaluate, which
 * clears the view, evaluates, and turns a failure into a single error row. The reasons for not
 * evaluating are thrown as parser exceptions, so they take the same path as the debugger's own
 * errors.
 */
#include "QuickWatchDialog.h"

#include "DebugWindowHost.h"
#include "EvaluationContext.h"
#include "ParserException.h"
#include "TolmLineEdit.h"
#include "VariableViewItem.h"
#include "WatchExpressionCheck.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

QuickWatchDialog::QuickWatchDialog(DebugWindowHost *host, QWidget *parent, const QString &file, int line)
    : TolmDialog(parent, QStringLiteral("quick-watch-dialog"), true, QStringLiteral("Quick Watch Dialog"),
                 QSize(400, 300))
{
  setWindowTitle(QStringLiteral("Quick Watch"));
  auto *layout = new QVBoxLayout(mainFrame());
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  auto *expressionLabel = new QLabel(QStringLiteral("&Expression:"), mainFrame());
  edit_ = new TolmLineEdit(mainFrame(), QStringLiteral("quick-watch-expression-edit:flat"));
  expressionLabel->setBuddy(edit_);
  layout->addWidget(expressionLabel);
  layout->addWidget(edit_);
  layout->addSpacing(5);
  auto *valueLabel = new QLabel(QStringLiteral("Current &value:"), mainFrame());
  view_ = new QuickWatchVariableView(host, mainFrame());
  valueLabel->setBuddy(view_);
  layout->addWidget(valueLabel);
  layout->addWidget(view_, 1);
  layout->addSpacing(5);
  // Stored in the view, from where evaluate copies them into each context and into error rows.
  view_->fileContext = Path(file);
  view_->lineContext = line;
  // Close: it accepts, and Return in the edit evaluates instead of closing.
  setButtons(Close | Accepts | NotAutoDefault);
  connect(edit_, &QLineEdit::returnPressed, this, &QuickWatchDialog::updateExpression);
  edit_->setFocus();
}

void QuickWatchDialog::updateExpression()
{
  const QString text = edit_->text().trimmed();
  if (!text.isEmpty())
    evaluate(text);
}

void QuickWatchDialog::evaluate(const QString &text)
{
  if (text.isEmpty())
    return;
  edit_->setText(text);
  // With the text selected, the next typed expression replaces it.
  edit_->selectAll();
  view_->expression = text;
  view_->clear();
  // The frame comes from the debugger's present state; file and line are then set to the position
  // of the dialog.
  EvaluationContext context = view_->frameContext();
  context.sourceFile = view_->fileContext.toString();
  context.line = view_->lineContext;
  // The view was just cleared, so the result has to start at the top level and not under an
  // earlier row.
  view_->setCurrentParent(nullptr);
  try {
    if (!context.frame)
      throw ParserException(QStringLiteral("(no context to evaluate expression)"));
    // As in the watch windows, an expression that would change the program
    // is shown with the reason and never evaluated.
    const QString effect = WatchExpressionCheck::sideEffect(text);
    if (!effect.isEmpty())
      throw ParserException(QStringLiteral("not evaluated: '%1' would change the program").arg(effect));
    view_->evaluateInto(context, text, text);
  } catch (const ParserException &e) {
    // The evaluation may have added rows before it failed. They are removed and the parent is
    // reset, since beginStruct may have left it on one of them.
    view_->clear();
    view_->setCurrentParent(nullptr);
    auto *row = new VariableViewItem(view_, nullptr);
    row->expression = text;
    row->fileContext = view_->fileContext;
    row->lineContext = view_->lineContext;
    row->setText(VariableView::ExpressionColumn, text);
    row->setText(VariableView::ValueColumn, e.message());
    row->state = VariableViewItem::Error;
  }
  // An empty list has no first row to open.
  if (QTreeWidgetItem *first = view_->topLevelItemCount() ? view_->topLevelItem(0) : nullptr)
    first->setExpanded(true);
}
