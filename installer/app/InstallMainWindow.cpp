#include "InstallMainWindow.h"

#include "InstallContext.h"

#include <QCloseEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

InstallMainWindow::InstallMainWindow(QWidget *parent) : QMainWindow(parent), timer_(new QTimer(this))
{
  view_ = new QTextBrowser(this);
  view_->setFrameShape(QFrame::NoFrame);
  setPaper(defaultPaper());
  setCentralWidget(view_);
  connect(timer_, &QTimer::timeout, this, &InstallMainWindow::timeout);
  setWindowTitle(QStringLiteral("Setup"));
}

void InstallMainWindow::setPaper(const QColor &paper)
{
  QPalette palette = view_->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, paper);
  view_->setPalette(palette);
  view_->setAutoFillBackground(true);
}

void InstallMainWindow::showSlideshow(const QString &folder, const QString &pages, int intervalSeconds, bool loop,
                                      const QColor &paper)
{
  view_->setSearchPaths({expandInstallMacros(folder)});
  setPaper(paper.isValid() ? paper : defaultPaper());
  slides_ = pages.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  loop_ = loop;
  position_ = 0;
  // Started before the first page, so that a show that ends with it (one
  // page, no loop) leaves the timer stopped.
  timer_->start(qMax(0, intervalSeconds) * 1000);
  timeout();
}

void InstallMainWindow::timeout()
{
  if (position_ >= slides_.size()) {
    timer_->stop();
    return;
  }
  view_->setSource(QUrl(slides_.at(position_)));
  ++position_;
  if (position_ >= slides_.size()) {
    if (loop_)
      position_ = 0;
    else
      timer_->stop();
  }
}

void InstallMainWindow::closeEvent(QCloseEvent *event)
{
  event->ignore();
  emit cancelClicked();
}

void InstallMainWindow::changeEvent(QEvent *event)
{
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    emit focus();
}
