/*
 * Runs a dialog that leads through a row of pages, with a title and back arrow on top and Next,
 * Finish and Cancel below. Each page has a record in pages_, kept in page order, which holds its
 * title and flags, while stack_ holds the widgets themselves. Buttons and shortcuts call back()
 * and next(), which look for the nearest page marked appropriate and hand it to showPage(). That
 * sets current_, from which updateButtons() works out what is enabled and layOutButtonRow() what
 * is visible. An event filter on stack_ drops the record of a page that is deleted or moved
 * elsewhere.
 */
#include "TolmWizard.h"

#include "TolmFrame.h"
#include "TolmListView.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The back arrow of the title row in the normal, active and disabled looks.
QPixmap backArrow(const QColor &colour) {
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
  p.drawLine(QPointF(4.5, 8), QPointF(8, 4.5));
  p.drawLine(QPointF(4.5, 8), QPointF(8, 11.5));
  p.end();
  return QPixmap::fromImage(image);
}
}  // namespace

TolmWizard::TolmWizard(QWidget *parent, const QString &name, bool modal, const QString &geometryKey,
                       const QSize &defaultSize, Qt::WindowFlags flags, EnvironmentSettings *settings)
    : TolmDialog(parent, name, modal, geometryKey, defaultSize, flags, settings) {
  QFrame *header = headerFrame();
  titleLabel_ = new QLabel(header);
  titleLabel_->setObjectName(QStringLiteral("wizard-title-label"));
  // Measured before the font is enlarged, so the row is 2.5 times the height of the ordinary font:
  // 16 pixels give 40.
  titleLabel_->setMinimumHeight(int(titleLabel_->fontMetrics().height() * 2.5));
  QFont f = titleLabel_->font();
  f.setPointSize(int(f.pointSize() * 1.5));
  titleLabel_->setFont(f);
  backButton_ = new QToolButton(header);
  backButton_->setObjectName(QStringLiteral("wizard-back-no-background"));
  backButton_->setAutoRaise(true);
  QIcon icon;
  icon.addPixmap(backArrow(QColor(58, 110, 190)), QIcon::Normal);
  icon.addPixmap(backArrow(QColor(30, 140, 230)), QIcon::Active);
  icon.addPixmap(backArrow(QColor(170, 170, 170)), QIcon::Disabled);
  backButton_->setIcon(icon);
  backButton_->setToolTip(QStringLiteral("Back"));
  titleRow_ = new QHBoxLayout(header);
  titleRow_->setContentsMargins(8, 8, 8, 8);
  titleRow_->addWidget(backButton_, 0);
  titleRow_->addSpacing(6);
  titleRow_->addWidget(titleLabel_, 100);

  stack_ = new QStackedWidget(mainFrame());
  stack_->setObjectName(QStringLiteral("wizard-widget-stack"));
  auto *mainLayout = new QVBoxLayout(mainFrame());
  mainLayout->addWidget(stack_, 10);
  // Lets eventFilter() see pages leaving the stack without a call to removePage().
  stack_->installEventFilter(this);

  TolmFrame *buttons = buttonFrame(true);
  nextButton_ = new QPushButton(QStringLiteral("Next"), buttons);
  nextButton_->setObjectName(QStringLiteral("wizard-next"));
  nextButton_->setDefault(true);
  finishButton_ = new QPushButton(QStringLiteral("Finish"), buttons);
  finishButton_->setObjectName(QStringLiteral("wizard-finish"));
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), buttons);
  cancelButton_->setObjectName(QStringLiteral("wizard-cancel"));
  auto *row = new QHBoxLayout(buttons);
  row->setSpacing(12);
  row->setContentsMargins(10, 10, 10, 10);
  // The stretch takes up the spare width and keeps the buttons at the right edge.
  row->addStretch(100);
  row->addWidget(nextButton_, 0);
  row->addWidget(finishButton_, 0);
  row->addWidget(cancelButton_, 0);

  connect(backButton_, &QToolButton::clicked, this, &TolmWizard::back);
  connect(nextButton_, &QPushButton::clicked, this, &TolmWizard::next);
  connect(finishButton_, &QPushButton::clicked, this, &TolmWizard::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &TolmWizard::reject);

  // The shortcuts call back() and next() directly, not through the buttons. They therefore have to
  // be enabled and disabled along with them.
  backKey_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
  backKey_->setObjectName(QStringLiteral("arrow-key accel"));
  connect(backKey_, &QShortcut::activated, this, &TolmWizard::back);
  nextKey_ = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
  connect(nextKey_, &QShortcut::activated, this, &TolmWizard::next);
}

TolmWizard::~TolmWizard() {
  // The filter goes first, so that no removed child can lead eventFilter() to records already
  // deleted. Only the records are deleted here; the page widgets belong to the stack as its
  // children.
  stack_->removeEventFilter(this);
  qDeleteAll(pages_);
}

// Finds a page by its address and gives null for null or an unknown widget. The answer is unique
// because addPage() and insertPage() refuse a widget that is already in.
TolmWizard::Page *TolmWizard::record(QWidget *widget) const {
  if (!widget)
    return nullptr;
  for (Page *p : pages_)
    if (p->widget == widget)
      return p;
  return nullptr;
}

// The cast is needed because the list holds non-const pointers; indexOf() just compares addresses.
int TolmWizard::recordIndex(const Page *page) const { return pages_.indexOf(const_cast<Page *>(page)); }

void TolmWizard::addPage(QWidget *page, const QString &title) {
  if (!page)
    return;
  if (record(page)) {
    qWarning("TolmWizard::addPage(): already added %s/%s to %s/%s", page->metaObject()->className(),
             qPrintable(page->objectName()), metaObject()->className(), qPrintable(objectName()));
    return;
  }
  // The page that was last now has one after it, so its Next is switched on, even if
  // setNextEnabled() had switched it off.
  if (!pages_.isEmpty())
    pages_.last()->nextEnabled = true;
  pages_.append(new Page{page, title, !pages_.isEmpty(), true, false, true});
  stack_->addWidget(page);
}

void TolmWizard::insertPage(QWidget *page, const QString &title, int index) {
  if (!page)
    return;
  if (record(page)) {
    qWarning("TolmWizard::insertPage(): already added %s/%s to %s/%s", page->metaObject()->className(),
             qPrintable(page->objectName()), metaObject()->className(), qPrintable(objectName()));
    return;
  }
  // An index out of range means the end: with three pages, both -1 and 9 become 3.
  if (index < 0 || index > pages_.size())
    index = pages_.size();
  const bool atEnd = index == pages_.size();
  if (atEnd && !pages_.isEmpty())
    pages_.last()->nextEnabled = true;
  // The position decides the starting flags. With three pages, index 1 gives true, true, false,
  // true, while index 3 gives true, false, false, true.
  pages_.insert(index, new Page{page, title, index > 0, !atEnd, false, true});
  stack_->insertWidget(index, page);
}

// Forgets a page but does not delete its widget, which QStackedWidget leaves as its child. Unknown
// widgets are ignored.
void TolmWizard::removePage(QWidget *page) {
  Page *p = record(page);
  if (!p)
    return;
  const int index = recordIndex(p);
  // Has to be noted before the record is deleted.
  const bool wasCurrent = p == current_;
  pages_.removeAt(index);
  delete p;
  if (wasCurrent)
    current_ = nullptr;
  // With the filter off, a child event from the stack cannot come back into this method halfway
  // through.
  stack_->removeEventFilter(this);
  stack_->removeWidget(page);
  stack_->installEventFilter(this);
  // The page before takes over: removing the current page 2 shows page 1, and removing page 0
  // shows the new first page. If no page is left, current_ stays null.
  if (wasCurrent && !pages_.isEmpty())
    showPage(pages_[qMax(0, index - 1)]->widget);
}

// Tells whether Back has anywhere to go. On page 2 with pages 0 and 1 both inappropriate it is
// false, just as on page 0.
bool TolmWizard::earlierAppropriate(int index) const {
  for (int i = index - 1; i >= 0; --i)
    if (pages_[i]->appropriate)
      return true;
  return false;
}

void TolmWizard::enableBack(bool on) {
  backButton_->setEnabled(on);
  backKey_->setEnabled(on);
}

// Next is hidden as well as disabled, unlike the back arrow, which stays in place greyed out.
void TolmWizard::enableNext(bool on) {
  nextButton_->setEnabled(on);
  nextButton_->setVisible(on);
  nextKey_->setEnabled(on);
}

bool TolmWizard::backKeyEnabled() const { return backKey_->isEnabled(); }
bool TolmWizard::nextKeyEnabled() const { return nextKey_->isEnabled(); }

// Switches to a page of the wizard. For an unknown widget the current page stays, its title and
// buttons are laid out again, and selected() carries an empty title.
void TolmWizard::showPage(QWidget *page) {
  Page *p = record(page);
  if (p) {
    enableBack(earlierAppropriate(recordIndex(p)));
    // A starting state; updateButtons() below puts the page's own flags in force.
    enableNext(true);
    stack_->setCurrentWidget(page);
    // Must be set before the layout calls below, which take title and buttons from it.
    current_ = p;
    // The page's lists take the focus by Tab as well as by a click, so
    // that Tab and Shift+Tab go through every field of the page.
    for (TolmListView *list : page->findChildren<TolmListView *>())
      if (list->focusPolicy() == Qt::ClickFocus)
        list->setFocusPolicy(Qt::StrongFocus);
  }
  layOutTitleAndButtons();
  updateButtons();
  // Comes last, so that a slot finds the new page current and its buttons settled.
  emit selected(p ? p->title : QString());
}

void TolmWizard::layOutTitleAndButtons() {
  titleLabel_->setText(current_ ? current_->title : QString());
  layOutButtonRow();
}

// Applies the current page's flags to the buttons and shortcuts. Before a first page is shown
// there is nothing to apply.
void TolmWizard::updateButtons() {
  if (!current_)
    return;
  const int index = recordIndex(current_);
  // The page's own flag is not enough: without an appropriate page before it, Back stays off.
  enableBack(current_->backEnabled && earlierAppropriate(index));
  nextButton_->setEnabled(current_->nextEnabled);
  nextKey_->setEnabled(current_->nextEnabled);
  finishButton_->setEnabled(current_->finishEnabled);
  // Which buttons show is the button row's rule.
  layOutTitleAndButtons();
}

// Decides which buttons are visible. Whether a visible Finish can be pressed is set in
// updateButtons() from the current page's flag.
void TolmWizard::layOutButtonRow() {
  const int last = pages_.size() - 1;
  const int index = current_ ? recordIndex(current_) : -1;
  bool earlyFinish = false;
  // Looks for a page before the last that allows finishing. With four pages and Finish enabled on
  // page 0, Finish shows on pages 0 to 2, next to Next where that is enabled. On the last page the
  // search is skipped.
  if (index != last)
    for (int i = 0; i < last; ++i)
      if (pages_[i]->finishEnabled)
        earlyFinish = true;
  if (earlyFinish) {
    nextButton_->setVisible(current_ && current_->nextEnabled);
    finishButton_->setVisible(true);
  } else if (pages_.isEmpty() || (current_ && current_->finishEnabled) || index == last) {
    nextButton_->setVisible(false);
    finishButton_->setVisible(true);
  } else {
    nextButton_->setVisible(current_ && current_->nextEnabled);
    finishButton_->setVisible(false);
  }
  // When the last page is inappropriate, the one before it acts as the end. With three pages, page
  // 2 inappropriate and page 1 current, Finish takes the place of Next. Testing last >= 1 first
  // keeps the index valid.
  if (last >= 1 && !pages_[last]->appropriate && index == last - 1) {
    nextButton_->setVisible(false);
    finishButton_->setVisible(true);
  }
  cancelButton_->setVisible(true);
}

void TolmWizard::back() {
  if (!current_)
    return;
  // Skips inappropriate pages; if there is no other before this one, the wizard stays where it is.
  for (int i = recordIndex(current_) - 1; i >= 0; --i)
    if (pages_[i]->appropriate) {
      showPage(pages_[i]->widget);
      return;
    }
}

void TolmWizard::next() {
  if (!current_ || pages_.isEmpty())
    return;
  for (int i = recordIndex(current_) + 1; i < pages_.size(); ++i)
    if (pages_[i]->appropriate) {
      showPage(pages_[i]->widget);
      return;
    }
  // With no appropriate page ahead, the last page is shown whatever its flag. On the last page
  // itself this shows it again and emits selected() once more.
  showPage(pages_.last()->widget);
}

bool TolmWizard::appropriate(QWidget *page) const {
  const Page *p = record(page);
  // A widget that is not a page counts as appropriate.
  return p ? p->appropriate : true;
}

// Changes where back() and next() stop but does not leave the page being shown. The buttons are
// worked out again for any page, as those of the current page depend on its neighbours' flags too.
void TolmWizard::setAppropriate(QWidget *page, bool on) {
  if (Page *p = record(page)) {
    p->appropriate = on;
    updateButtons();
  }
}

void TolmWizard::setBackEnabled(QWidget *page, bool on) {
  if (Page *p = record(page)) {
    p->backEnabled = on;
    updateButtons();
  }
}

void TolmWizard::setNextEnabled(QWidget *page, bool on) {
  if (Page *p = record(page)) {
    p->nextEnabled = on;
    updateButtons();
  }
}

void TolmWizard::setFinishEnabled(QWidget *page, bool on) {
  if (Page *p = record(page)) {
    p->finishEnabled = on;
    updateButtons();
  }
}

void TolmWizard::setFinish(QWidget *, bool) {}

// Asks the stack, not current_: QStackedWidget makes its first widget current as soon as it is
// added, so this can give a page before showPage() has run.
QWidget *TolmWizard::currentPage() const { return stack_->currentWidget(); }

QWidget *TolmWizard::page(int index) const {
  return index >= 0 && index < pages_.size() ? pages_[index]->widget : nullptr;
}

int TolmWizard::indexOf(QWidget *page) const {
  const Page *p = record(page);
  return p ? recordIndex(p) : -1;
}

QString TolmWizard::title(QWidget *page) const {
  const Page *p = record(page);
  return p ? p->title : QString();
}

void TolmWizard::setVisible(bool visible) {
  // The first page is chosen before the dialog appears, so it opens with title and buttons in
  // place. A page picked earlier through showPage() is kept, also when the dialog is hidden and
  // shown again.
  if (visible && !current_) {
    if (!pages_.isEmpty())
      showPage(pages_.first()->widget);
    else
      layOutTitleAndButtons();
  }
  TolmDialog::setVisible(visible);
}

bool TolmWizard::eventFilter(QObject *watched, QEvent *event) {
  if (watched == stack_ && event->type() == QEvent::ChildRemoved) {
    // The child may be half destroyed: compare addresses only.
    QObject *child = static_cast<QChildEvent *>(event)->child();
    for (Page *p : pages_)
      if (static_cast<QObject *>(p->widget) == child) {
        removePage(p->widget);
        // removePage() has changed pages_, so the loop must not go on.
        break;
      }
  }
  // The event is watched, not consumed; the base class decides whether it goes further.
  return TolmDialog::eventFilter(watched, event);
}
