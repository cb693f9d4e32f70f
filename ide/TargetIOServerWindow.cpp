#include "TargetIOServerWindow.h"

#include "TolmAction.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

class TargetIOServerWindow::Terminal : public TargetIOServerTerminalModel
{
public:
  explicit Terminal(TargetIOServerWindow *owner) : owner(owner) {}
  void writeText(const QString &text) override
  {
    TargetIOServerTerminalModel::writeText(text);
    owner->refresh();
    if (owner->outputHook)
      owner->outputHook();
  }
  TargetIOServerWindow *owner;
};

TargetIOServerWindow::TargetIOServerWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("&Debug Terminal"), QStringLiteral("DebugTerminalWindow"), parent,
                   QStringLiteral("DebugTerminalWindow")),
    view(new QPlainTextEdit(this)), model(std::make_unique<Terminal>(this))
{
  view->setReadOnly(true);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->installEventFilter(this);
  mainLayout()->addWidget(view);
  if (TolmAction *show = showAction())
    show->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+D")));
}

TargetIOServerWindow::~TargetIOServerWindow() = default;

TargetIOServerTerminalInterface *TargetIOServerWindow::terminal() { return model.get(); }

QString TargetIOServerWindow::text() const { return model->displayText(); }

void TargetIOServerWindow::clear()
{
  model->clear();
  refresh();
}

void TargetIOServerWindow::refresh()
{
  view->setPlainText(model->displayText());
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

bool TargetIOServerWindow::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == view && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Copy))
      return false;
    const int code = key->key() == Qt::Key_Backspace ? TargetIOServerTerminalModel::KeyBackspace
                     : key->key() == Qt::Key_Return  ? TargetIOServerTerminalModel::KeyReturn
                     : key->key() == Qt::Key_Enter   ? TargetIOServerTerminalModel::KeyEnter
                                                     : key->key();
    model->keyPressed(code, key->text());
    refresh();
    return true;
  }
  return TolmDockWindow::eventFilter(watched, event);
}
