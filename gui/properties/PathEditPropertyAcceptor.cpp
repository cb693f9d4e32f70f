#include "PathEditPropertyAcceptor.h"

#include "AcceptorHelpers.h"
#include "PropertyValue.h"
#include "PropertyWindowServices.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {
PathEditPropertyAcceptor::Chooser chooser = nullptr;
}

PathEditPropertyAcceptor::Chooser PathEditPropertyAcceptor::setChooser(Chooser c)
{
  Chooser old = chooser;
  chooser = c;
  return old;
}

PathEditPropertyAcceptor::PathEditPropertyAcceptor(int mode, int flags, const QString &filter,
                                                   const QString &caption, QWidget *parent, PropertyValue *value)
    : QWidget(parent), PropertyAcceptorInterface(value), mode_(mode), filter_(filter), caption_(caption)
{
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  edit_ = new QLineEdit(this);
  if (value)
    edit_->setText(value->valueText());
  row->addWidget(edit_, 1);
  browse_ = new QToolButton(this);
  browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  browse_->setText(QStringLiteral("Browse"));
  browse_->setToolTip(QStringLiteral("Browse"));
  browse_->setAutoRaise(true);
  row->addWidget(browse_);
  connect(browse_, &QToolButton::clicked, this, &PathEditPropertyAcceptor::browse);
  if (flags & OpenButton) {
    open_ = new QToolButton(this);
    open_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    open_->setText(QStringLiteral("Open"));
    open_->setToolTip(QStringLiteral("Open"));
    open_->setAutoRaise(true);
    row->addWidget(open_);
    connect(open_, &QToolButton::clicked, this, &PathEditPropertyAcceptor::open);
  }
  describe(this, value);
}

QString PathEditPropertyAcceptor::text() const
{
  return edit_->text();
}

void PathEditPropertyAcceptor::browse()
{
  QString result;
  if (chooser)
    result = chooser(mode_, edit_->text(), filter_, caption_, this);
  else if (mode_ != 0)
    result = QFileDialog::getExistingDirectory(this, caption_, edit_->text(), QFileDialog::ShowDirsOnly);
  else
    result = QFileDialog::getOpenFileName(this, caption_, edit_->text(), filter_);
  if (!result.isEmpty())
    edit_->setText(result);
}

void PathEditPropertyAcceptor::open()
{
  PropertyWindowServices::openFile(edit_->text());
}

void PathEditPropertyAcceptor::changeEvent(QEvent *event)
{
  if (event->type() == QEvent::EnabledChange) {
    edit_->setEnabled(isEnabled());
    browse_->setEnabled(isEnabled());
    if (open_)
      open_->setEnabled(isEnabled());
  }
  QWidget::changeEvent(event);
}

void PathEditPropertyAcceptor::apply()
{
  if (value_)
    value_->setValue(edit_->text());
}
