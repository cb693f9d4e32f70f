/*
 * Lists the registers the debugger names, with their values in its first frame, and hands the
 * edited values back when the dialog is accepted. The row order is the only link between a value
 * and its register, so rows are never sorted and values() reads them from top to bottom. Cancel
 * leaves the debugger untouched.
 */
#include "DebugLocateDialog.h"

#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

DebugLocateDialog::DebugLocateDialog(SymbolicDebuggerInterface *debugger, QWidget *parent)
  : QDialog(parent), debugger_(debugger), list_(new TolmListView(this))
{
  setWindowTitle(QStringLiteral("Debug Locate"));
  setModal(true);
  resize(450, 350);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(5);
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("Register"), QStringLiteral("Value")});
  list_->setSorting(-1);
  list_->setRootIsDecorated(false);
  layout->addWidget(list_);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &DebugLocateDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (!debugger_)
    return;
  EvaluationContext context;
  if (debugger_->frameCount() > 0)
    context.frame = debugger_->frame(0);
  QTreeWidgetItem *last = nullptr;
  // A register that cannot be evaluated still gets its row, with an empty value; leaving it out
  // would shift the values behind it.
  for (const QString &name : debugger_->locateRegisterNames()) {
    QString value;
    try {
      ExpressionValue v;
      if (debugger_->evaluate(context, QStringLiteral("@") + name, v))
        value = v.toText(16, true);
    } catch (const ParserException &) {
    }
    // Inserting behind the last row keeps the order of the names.
    auto *row = new TolmListViewItem(list_, last, {name, value});
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    last = row;
  }
}

std::vector<uint32_t> DebugLocateDialog::values() const
{
  std::vector<uint32_t> result;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QByteArray text = list_->topLevelItem(i)->text(1).trimmed().toLatin1();
    // An empty cell gives 0, "0x20" gives 32 and "010" is read as octal 8.
    result.push_back(uint32_t(std::strtoul(text.constData(), nullptr, 0)));
  }
  return result;
}

void DebugLocateDialog::accept()
{
  // Without a debugger the dialog just closes.
  if (debugger_)
    debugger_->setFrameRegisters(values());
  QDialog::accept();
}
