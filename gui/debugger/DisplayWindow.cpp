#include "DisplayWindow.h"

#include "DebugWindowHost.h"
#include "ListViewPrinter.h"
#include "QCheckedFile.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QShowEvent>
#include <QTreeWidgetItemIterator>

namespace
{
DisplayWindow::SaveNameAsker &saveNameAsker()
{
  static DisplayWindow::SaveNameAsker asker;
  return asker;
}
} // namespace

DisplayWindow::DisplayWindow(DebugWindowHost *host, const QString &caption, const QString &actionName,
                             QWidget *parent, const QString &name, const QPixmap &icon, bool followInvalidations)
  : TolmDockWindow(caption, actionName, parent, name, icon), host_(host)
{
  if (!host)
    return;
  connect(host, &DebugWindowHost::onConnect, this, &DisplayWindow::onConnect);
  connect(host, &DebugWindowHost::onDisconnect, this, &DisplayWindow::onDisconnect);
  connect(host, &DebugWindowHost::startingDebugger, this, &DisplayWindow::start);
  connect(host, &DebugWindowHost::switchingDebugger, this, &DisplayWindow::switched);
  connect(host, &DebugWindowHost::stoppingDebugger, this, &DisplayWindow::reset);
  connect(host, &DebugWindowHost::startingExecution, this, &DisplayWindow::targetExecuting);
  if (followInvalidations)
    connect(host, &DebugWindowHost::invalidateDisplayWindows, this, &DisplayWindow::invalidate);
}

DisplayWindow::~DisplayWindow() = default;

void DisplayWindow::setSaveNameAsker(SaveNameAsker asker) { saveNameAsker() = std::move(asker); }

void DisplayWindow::addPopupItems(TolmPopupMenu *) {}

void DisplayWindow::setStateList(TolmListView *list, const QString &emptyText)
{
  stateList_ = list;
  emptyText_ = emptyText;
  setStateText(QStringLiteral("No target connection"));
}

void DisplayWindow::setStateText(const QString &text)
{
  if (stateList_)
    stateList_->setEmptyText(text);
}

void DisplayWindow::showStateText()
{
  if (!stateList_)
    return;
  if (!host_ || !host_->isTargetConnected())
    setStateText(QStringLiteral("No target connection"));
  else if (host_->state() == DebugWindowHost::Running)
    setStateText(QStringLiteral("Running..."));
  else if (host_->state() == DebugWindowHost::Stopped)
    setStateText(emptyText_);
  else
    setStateText(QStringLiteral("Not debugging"));
}

void DisplayWindow::updateIfStale()
{
  if (valid_)
    return;
  updateDisplay();
  valid_ = true;
}

void DisplayWindow::invalidate()
{
  valid_ = false;
  if (isVisible())
    updateIfStale();
}

void DisplayWindow::onConnect()
{
  setStateText(QStringLiteral("Not attached"));
  invalidate();
}

void DisplayWindow::onDisconnect()
{
  setStateText(QStringLiteral("No connection"));
  invalidate();
}

void DisplayWindow::start(ProjectElement *, const QString &) { setStateText(QStringLiteral("Running...")); }

void DisplayWindow::switched(ProjectElement *, const QString &) {}

void DisplayWindow::reset()
{
  setStateText(host_ && host_->isTargetConnected() ? QStringLiteral("Not debugging")
                                                   : QStringLiteral("No target connection"));
}

void DisplayWindow::targetExecuting() { setStateText(QStringLiteral("Running...")); }

void DisplayWindow::refresh() { updateDisplay(); }

void DisplayWindow::saveToFile()
{
  const QString caption = QStringLiteral("Save Display As");
  const QString dialogName = QStringLiteral("save-display");
  const QString fileName = saveNameAsker() ? saveNameAsker()(this, caption, dialogName)
                                           : QFileDialog::getSaveFileName(this, caption, QString(), QString(), nullptr,
                                                                           QFileDialog::DontConfirmOverwrite);
  if (fileName.isEmpty())
    return;
  QTx::QCheckedFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    return;
  for (const QString &line : textLines())
    file.write((line + QLatin1Char('\n')).toUtf8());
}

void DisplayWindow::exportToTolm()
{
  const QStringList lines = textLines();
  if (lines.isEmpty() || !host_)
    return;
  host_->openTextInNewEditor(QStringLiteral("File%1.txt"), lines);
}

void DisplayWindow::exportListAsText(QTreeWidget *list)
{
  if (!list || list->topLevelItemCount() == 0 || !host_)
    return;
  ListViewPrinter printer;
  printer.setListView(list);
  PrintDescription layout;
  printer.setPageLayout(layout);
  QStringList lines;
  for (QTreeWidgetItemIterator it(list); *it; ++it) {
    QString line = printer.formatRow(*it);
    while (line.endsWith(QLatin1Char(' ')))
      line.chop(1);
    lines << line;
  }
  host_->openTextInNewEditor(
    QDateTime::currentDateTime().toString(QStringLiteral("dd-MMM-yy hh-mm-ss")) + QStringLiteral(".txt"), lines);
}

void DisplayWindow::showEvent(QShowEvent *event)
{
  TolmDockWindow::showEvent(event);
  if (!event->spontaneous())
    updateIfStale();
}

TolmPopupMenu *DisplayWindow::makePopupMenu()
{
  auto *menu = new TolmPopupMenu(this, QStringLiteral("display-popup"));
  addPopupItems(menu);
  menu->addAction(QStringLiteral("&Refresh"), this, &DisplayWindow::refresh);
  if (canSaveText()) {
    menu->addAction(QStringLiteral("&Save To File"), this, &DisplayWindow::saveToFile);
    menu->addAction(QStringLiteral("&Export To Tolm"), this, &DisplayWindow::exportToTolm);
  }
  return menu;
}

void DisplayWindow::contextMenuEvent(QContextMenuEvent *event)
{
  TolmPopupMenu *menu = makePopupMenu();
  menu->exec(event->globalPos());
  delete menu;
  event->accept();
}
