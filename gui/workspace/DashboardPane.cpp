/*
 * Builds the framed, refillable pane of the start page and two small widgets that can go into it.
 * A fill starts with begin(), which deletes the widgets and the layout of the previous fill; add()
 * and addRow() then put widgets in and register them in owned_, the list that the next begin()
 * deletes from. layout_ is null until the first begin(), so nothing can be added before it.
 */
#include "DashboardPane.h"

#include "TolmLinearGradient.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

DashboardPane::DashboardPane(const QString &title, const QPixmap &icon, QWidget *parent, const QString &name)
  : DisclosurePanel(false, title, parent, 1.1, name)
{
  setObjectName(name);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  QPalette frame = palette();
  frame.setColor(QPalette::WindowText, QColor(196, 196, 196));
  setPalette(frame);
  if (!icon.isNull())
    disclosureWidget()->label()->setPixmap(icon);
  disclosureWidget()->label()->setColor(QColor(90, 103, 121));
  disclosureWidget()->setButtonAlwaysVisible(true);
  QFrame *content = contentFrame();
  content->setAutoFillBackground(true);
  QPalette base = content->palette();
  base.setColor(QPalette::Window, base.color(QPalette::Base));
  base.setColor(QPalette::WindowText, QColor(Qt::black));
  content->setPalette(base);
  contentLayout()->setSpacing(5);
  setAutoFillBackground(true);
  // Starts from the palette as it now stands, so the grey frame colour set above survives the
  // change of background.
  QPalette own = palette();
  own.setColor(QPalette::Window, own.color(QPalette::Base));
  setPalette(own);
  reveal();
}

void DashboardPane::adopt(QWidget *widget) { owned_.append(widget); }

void DashboardPane::begin()
{
  // Deleting a layout item does not delete its widget, so the widgets are deleted by hand. One
  // that was destroyed elsewhere has left a null QPointer, and deleting null does nothing.
  for (const QPointer<QWidget> &w : owned_)
    delete w.data();
  owned_.clear();
  QFrame *content = contentFrame();
  // The frame's first layout is the panel's own; fills nest theirs in it.
  if (layout_) {
    QLayoutItem *item;
    while ((item = layout_->takeAt(0)))
      delete item;
    delete layout_;
  }
  layout_ = new QVBoxLayout;
  layout_->setContentsMargins(5, 5, 5, 5);
  layout_->setSpacing(contentLayout()->spacing());
  contentLayout()->addLayout(layout_);
  (void)content;
}

void DashboardPane::addRow(const QList<QWidget *> &widgets, int spacing, bool stretchAfter, int indent,
                           bool stretchBefore)
{
  auto *row = new QHBoxLayout;
  row->setSpacing(spacing);
  if (indent)
    row->addSpacing(indent);
  if (stretchBefore)
    row->addStretch(1);
  for (QWidget *w : widgets) {
    adopt(w);
    // setParent() hides a widget, even one that was visible, hence the show() below.
    w->setParent(contentFrame());
    row->addWidget(w);
    w->show();
  }
  if (stretchAfter)
    row->addStretch(1);
  layout_->addLayout(row);
}

void DashboardPane::setHeaderFill(int fill)
{
  headerFill_ = fill;
  TolmLinearGradient gradient(fill);
  setGradient(gradient);
  sideStrip()->setFixedWidth(4);
}

TextBlock::TextBlock(const QString &richText, int indent, QWidget *parent, double fontScale)
  : QLabel(parent)
{
  setTextFormat(Qt::RichText);
  setText(richText);
  setWordWrap(true);
  setIndent(indent);
  setMargin(0);
  // This margin does the indenting; the label's own indent then goes to 0 so that the two do not
  // add up.
  setContentsMargins(indent, 0, 0, 0);
  setIndent(0);
  // Rich text from feeds: links are not followed from here.
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  setPalette(p);
  if (fontScale != 1.0) {
    QFont f = font();
    // setPointSizeF() needs a size above 0, hence the floor of 1 point. A 10 point font at a scale
    // of 1.2 becomes 12 points.
    f.setPointSizeF(qMax(1.0, f.pointSizeF() * fontScale));
    setFont(f);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

InstallButton::InstallButton(const QString &text, const QString &package, QWidget *parent)
  : QToolButton(parent), package_(package)
{
  setText(text);
  setObjectName(QStringLiteral("dashboard-install-button"));
  setCursor(Qt::PointingHandCursor);
}
