/*
 * Joins a variable view to its dock window. A derived window hands its view to setVariableView,
 * which builds the tool strip, adds the export button and lays out the view. A settings connection
 * held for the window's lifetime has the values written again when a display option changes.
 * textLines turns the rows into indented text.
 */
#include "VariableWindow.h"

#include "DebugWindowHost.h"
#include "EnvironmentSettings.h"
#include "TolmAction.h"
#include "VariableView.h"
#include "WidgetStrip.h"

#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

VariableWindow::VariableWindow(DebugWindowHost *host, const QString &caption, const QString &actionName,
                               QWidget *parent, const QString &name)
  : DisplayWindow(host, caption, actionName, parent, name)
{
  // The id stays -1 when there are no settings, and the destructor then has nothing to disconnect.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    displaySettingConnection_ =
      settings->connectSettingChanged([this](const QString &key) { displaySettingChanged(key); });
}

VariableWindow::~VariableWindow()
{
  // The callback captures this window, so it must be gone before the window is.
  if (displaySettingConnection_ >= 0)
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      settings->disconnectSettingChanged(displaySettingConnection_);
}

// The connection exists from the constructor on, so a change can arrive while view_ is still null.
void VariableWindow::displaySettingChanged(const QString &key)
{
  // A character pointer's row keeps the mode it was made with; the option
  // decides for the rows made from now on.
  if (view_ && (key == QLatin1String("Environment/Debugger/Default Variable Display Mode") ||
                key == QLatin1String("Environment/Debugger/Floating Point Format Display")))
    view_->rewriteValues();
}

void VariableWindow::setVariableView(VariableView *view, const QString &emptyText)
{
  // createToolStrip reads view_, so the view must be kept before the strip is built.
  view_ = view;
  if (!emptyText.isEmpty())
    setStateList(view, emptyText);
  createToolStrip();
  exportAction_ = new TolmAction(QStringLiteral("Export as Text"), QStringLiteral("Export as Text"), QKeySequence(),
                                 this, QStringLiteral("RegistersExportAsText"));
  exportAction_->setStatusTip(QStringLiteral("Exports the contents of the variable window to a new text editor"));
  connect(exportAction_, &QAction::triggered, this, &VariableWindow::exportAsText);
  if (WidgetStrip *strip = toolStrip()) {
    // Beside the view's buttons, wrapping with them when there are rows.
    QWidget *rows = strip->findChild<QWidget *>(QStringLiteral("VariableStripButtons"));
    auto *button = new QToolButton(rows ? rows : strip);
    button->setDefaultAction(exportAction_);
    button->setAutoRaise(true);
    if (rows) {
      rows->layout()->addWidget(button);
    } else {
      strip->addWidget(button);
      strip->addStretch(1);
    }
  }
  mainLayout()->addWidget(view, 100);
  setFocusProxy(view);
}

void VariableWindow::createToolStrip()
{
  if (view_)
    view_->addToStrip(toolStrip());
}

QStringList VariableWindow::textLines() const
{
  QStringList lines;
  if (!view_)
    return lines;
  // Each row comes before its children, two spaces deeper per level: a member of a member (depth
  // 2) starts with four spaces. Cells are joined by tabs and hidden columns are left out, so the
  // text matches the columns on show.
  std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *item, int depth) {
    QStringList cells;
    for (int c = 0; c < view_->columnCount(); ++c)
      if (!view_->isColumnHidden(c))
        cells << item->text(c);
    lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(QLatin1Char('\t'));
    for (int i = 0; i < item->childCount(); ++i)
      add(item->child(i), depth + 1);
  };
  for (int i = 0; i < view_->topLevelItemCount(); ++i)
    add(view_->topLevelItem(i), 0);
  return lines;
}

void VariableWindow::exportAsText()
{
  exportListAsText(view_);
}

QString VariableWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Debug") ? QStringLiteral("*DockRightMiddle") : QStringLiteral("DockRightMiddle");
}
