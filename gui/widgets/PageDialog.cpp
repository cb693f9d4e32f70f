#include "PageDialog.h"

#include "TolmFrame.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QToolButton>

PageDialog::PageDialog(QWidget *parent, const QString &name, int orientation, bool modal, bool header,
                       const QString &geometryKey, const QSize &defaultSize, Qt::WindowFlags flags,
                       EnvironmentSettings *settings)
    : TolmDialog(parent, name, modal, geometryKey, defaultSize, flags, settings), orientation_(orientation) {
  if (header)
    headerFrame();
  QBoxLayout *mainLayout = orientation == StripAbove ? static_cast<QBoxLayout *>(new QVBoxLayout(mainFrame()))
                                                     : static_cast<QBoxLayout *>(new QHBoxLayout(mainFrame()));
  mainLayout->setContentsMargins(12, 12, 12, 12);
  mainLayout->setSpacing(5);
  strip_ = new TolmFrame(mainFrame(), QStringLiteral("environment-options-button-frame"));
  QPalette pal = strip_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  strip_->setPalette(pal);
  strip_->setAutoFillBackground(true);
  stripLayout_ = orientation == StripAbove ? static_cast<QBoxLayout *>(new QHBoxLayout(strip_))
                                           : static_cast<QBoxLayout *>(new QVBoxLayout(strip_));
  stripLayout_->setContentsMargins(2, 2, 2, 2);
  stripLayout_->addStretch(100);
  stack_ = new QStackedWidget(mainFrame());
  mainLayout->addWidget(strip_, 0);
  mainLayout->addWidget(stack_, 100);
  setButtons(0x2101, 0, 0, 200);
}

void PageDialog::addPage(const QString &name, QWidget *page) {
  auto *b = new QToolButton(strip_);
  b->setAutoRaise(true);
  b->setCheckable(true);
  b->setText(QStringLiteral("  %1  ").arg(name));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QPalette pal = b->palette();
  pal.setColor(QPalette::Button, Qt::white);
  b->setPalette(pal);
  if (orientation_ == StripAbove)
    b->setMinimumHeight(50);
  else
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Before the closing stretch.
  stripLayout_->insertWidget(stripLayout_->count() - 1, b, 0);
  buttons_.insert(name, b);
  pagesByButton_.insert(b, page);
  stack_->addWidget(page);
  connect(b, &QToolButton::clicked, this, &PageDialog::buttonClicked);
}

QWidget *PageDialog::page(const QString &name) const {
  QToolButton *b = buttons_.value(name);
  return b ? pagesByButton_.value(b) : nullptr;
}

void PageDialog::showPage(const QString &name) {
  QToolButton *b = buttons_.value(name);
  if (!b)
    return;
  if (shownButton_ && shownButton_ != b)
    shownButton_->setChecked(false);
  stack_->setCurrentWidget(pagesByButton_.value(b));
  b->setChecked(true);
  shownButton_ = b;
  shownName_ = name;
}

void PageDialog::buttonClicked() {
  auto *b = qobject_cast<QToolButton *>(sender());
  if (b && pagesByButton_.contains(b)) {
    showPage(buttons_.key(b));
    return;
  }
  TolmDialog::buttonClicked();
}

void PageDialog::hideButtons() { strip_->hide(); }
