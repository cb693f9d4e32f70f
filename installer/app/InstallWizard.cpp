#include "InstallWizard.h"

#include "InstallContext.h"
#include "InstallWidgets.h"
#include "InstallWizardDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

InstallWizard::InstallWizard(QWidget *parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("install-wizard"));
}

int InstallWizard::addDialog(InstallWizardDialog *page, int id)
{
  if (!stack_ || !page)
    return -1;
  connect(page, &InstallWizardDialog::stateChanged, this, &InstallWizard::updateDialog);
  stack_->addWidget(page);
  pages_.insert(id, page);
  return id;
}

int InstallWizard::dialogId(InstallWizardDialog *page) const
{
  for (auto it = pages_.constBegin(); it != pages_.constEnd(); ++it)
    if (it.value() == page)
      return it.key();
  return -1;
}

InstallWizardDialog *InstallWizard::currentDialog() const
{
  return stack_ ? qobject_cast<InstallWizardDialog *>(stack_->currentWidget()) : nullptr;
}

InstallWizardDialog *InstallWizard::dialog(int id) const
{
  return pages_.value(id, nullptr);
}

void InstallWizard::setBackAllowed(bool allowed)
{
  backAllowed_ = allowed;
}

void InstallWizard::showDialog(InstallWizardDialog *page)
{
  if (!page)
    throw InstallException(QStringLiteral("Attempted to show dialog NULL dialog"));
  emit aboutToShow(page);
  if (stack_)
    stack_->setCurrentWidget(page);
  updateDialog();
  show();
}

void InstallWizard::showDialog(int id)
{
  showDialog(dialog(id));
}

void InstallWizard::onCancelClicked()
{
  emit cancelClicked(currentDialog());
}

void InstallWizard::onBackClicked()
{
  emit backClicked(currentDialog());
}

void InstallWizard::onNextClicked()
{
  emit nextClicked(currentDialog());
}

void InstallWizard::onHelpClicked()
{
  emit helpClicked(currentDialog());
}

void InstallWizard::onAboutToShow(QWidget *widget)
{
  emit aboutToShow(qobject_cast<InstallWizardDialog *>(widget));
}

void InstallWizard::closeEvent(QCloseEvent *event)
{
  event->ignore();
  onCancelClicked();
}

ClassicInstallWizard::ClassicInstallWizard(QWidget *parent, const QPixmap &banner) : InstallWizard(parent)
{
  if (!parent)
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(expandInstallMacros(QStringLiteral("$(Product) $(Version) Setup")));
  setFixedSize(496, 354);
  setFocusPolicy(Qt::NoFocus);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *band = new QFrame(this);
  band->setObjectName(QStringLiteral("install-header"));
  band->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  band->setLineWidth(1);
  band->setAutoFillBackground(true);
  QPalette white = band->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  band->setPalette(white);
  auto *bandRow = new QHBoxLayout(band);
  bandRow->setContentsMargins(1, 4, 8, 4);
  bandRow->setSpacing(0);
  bandRow->addSpacing(10);
  header_ = new QLabel(band);
  header_->setTextFormat(Qt::RichText);
  header_->setMinimumWidth(400);
  header_->setWordWrap(true);
  header_->setAutoFillBackground(true);
  header_->setPalette(white);
  bandRow->addWidget(header_);
  bandRow->addStretch(1);
  auto *picture = new QLabel(band);
  picture->setPixmap(banner.isNull() ? installerDialogPixmap() : banner);
  bandRow->addWidget(picture);
  layout->addWidget(band);

  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_, 1);
  layout->addWidget(new InstallSeparator(this));

  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 8, 8, 8);
  buttons->setSpacing(4);
  buttons->addStretch(1);
  back_ = new InstallPushButton(QStringLiteral("Back"), this, QStringLiteral("back"));
  next_ = new InstallPushButton(QStringLiteral("Next"), this, QStringLiteral("next"));
  cancel_ = new InstallPushButton(QStringLiteral("Cancel"), this, QStringLiteral("cancel"));
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addSpacing(10);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(back_, &QPushButton::clicked, this, &InstallWizard::onBackClicked);
  connect(next_, &QPushButton::clicked, this, &InstallWizard::onNextClicked);
  connect(cancel_, &QPushButton::clicked, this, &InstallWizard::onCancelClicked);
  setFocusProxy(next_);

  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void ClassicInstallWizard::showDialog(InstallWizardDialog *page)
{
  InstallWizard::showDialog(page);
  for (InstallPushButton *button : {next_, back_, cancel_}) {
    if (button->isDefault()) {
      button->setFocus();
      break;
    }
  }
}

void ClassicInstallWizard::updateDialog()
{
  InstallWizardDialog *page = currentDialog();
  if (!page)
    return;
  header_->setText(expandInstallMacros(QStringLiteral("<b>") + page->title() + QStringLiteral("</b><p><ul>") +
                                       page->subtitle()));
  back_->setText(page->backText());
  back_->setEnabled(backAllowed_ && !(page->flags() & InstallWizardDialog::BackDisabled));
  next_->setText(page->nextText());
  next_->setEnabled(!(page->flags() & InstallWizardDialog::NextDisabled));
  cancel_->setText(page->cancelText());
  cancel_->setEnabled(!(page->flags() & InstallWizardDialog::CancelDisabled));
  // The first enabled of Next, Back and Cancel is the default button, also
  // after a page enabled Next.
  bool found = false;
  for (InstallPushButton *button : {next_, back_, cancel_}) {
    const bool isDefault = !found && button->isEnabled();
    found = found || isDefault;
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
  }
}

void ClassicInstallWizard::keyPressEvent(QKeyEvent *event)
{
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      for (InstallPushButton *button : {next_, back_, cancel_}) {
        if (button->isDefault() && button->isEnabled()) {
          button->click();
          return;
        }
      }
    } else if (event->key() == Qt::Key_Escape) {
      if (cancel_->isEnabled())
        cancel_->click();
      return;
    }
  }
  InstallWizard::keyPressEvent(event);
}
