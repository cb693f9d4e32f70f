#include "PrintPreviewDialog.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PageSizes.h"
#include "PropertyClass.h"
#include "TolmFrame.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent) {
  setMinimumSize(100, 100);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
}

void PreviewWidget::resizeEvent(QResizeEvent *) {
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  scrollBar_->setGeometry(width() - w - 2, 2, w, height() - 4);
}

QRect PreviewWidget::sheetRect() const {
  const int w = scrollBar_->x();
  const int H = height();
  const int pw = std::max(1, description_.pageWidth), ph = std::max(1, description_.pageHeight);
  const int a = H < w * ph / pw ? H : w * ph / pw;
  const int l = pw * (a - 20) / ph;
  return QRect(w / 2 - l / 2, H / 2 - (a - 20) / 2, l, a - 20);
}

void PreviewWidget::paintEvent(QPaintEvent *) {
  if (description_.pageWidth <= 0 || description_.pageHeight <= 0)
    return;
  const QRect sheet = sheetRect();
  const int l = sheet.width(), a = sheet.height() + 20;
  if (l < 4 || a < 24)
    return;
  {
    QPainter p(this);
    p.translate(sheet.topLeft());
    p.setPen(Qt::black);
    p.drawRect(0, 0, l - 2, a - 22);
    p.drawLine(2, a - 22, l - 1, a - 22);
    p.drawLine(2, a - 21, l - 1, a - 21);
    p.drawLine(l - 2, 2, l - 2, a - 21);
    p.drawLine(l - 1, 2, l - 1, a - 21);
    p.fillRect(1, 1, l - 4, a - 24, Qt::white);
  }
  PrintInterface *doc = description_.document;
  if (!doc || !description_.painter)
    return;
  QPainter *p = description_.painter;
  if (!p->begin(this))
    return;
  p->setClipRect(QRect(sheet.left() + 1, sheet.top() + 1, l - 4, a - 24));
  p->translate(sheet.left() + 1, sheet.top() + 1);
  const double dpiX = logicalDpiX();
  const double s = (l - 2) / (dpiX / 25.4) / description_.pageWidth;
  p->scale(s, s);
  p->translate(description_.left, description_.top);
  doc->beginPrinting(description_);
  doc->printPage(scrollBar_->value());
  p->end();
}

namespace {
const char kPageSize[] = "Environment/Printing/Page Size";
const char kOrientation[] = "Environment/Printing/Orientation";
const char *const kMargins[4] = {"Environment/Printing/Left Margin", "Environment/Printing/Right Margin",
                                 "Environment/Printing/Top Margin", "Environment/Printing/Bottom Margin"};
} // namespace

PrintPageSettings PrintPageSettings::fromEnvironment()
{
  PrintPageSettings s;
  EnvironmentSettings *env = EnvironmentSettings::instance();
  if (!env)
    return s;
  // An enumeration's index among its values; -1 when the text is none of
  // them.
  auto index = [env](const char *key) {
    EnvironmentPropertyValue *v = env->option(QString::fromLatin1(key));
    if (!v || !v->propertyClass())
      return -1;
    return int(v->propertyClass()->enumerates().indexOf(env->value(v)));
  };
  auto number = [env](const char *key, int fallback) {
    EnvironmentPropertyValue *v = env->option(QString::fromLatin1(key));
    bool ok = false;
    const int n = v ? env->value(v).toInt(&ok) : 0;
    return ok && n >= 0 ? n : fallback;
  };
  const int size = index(kPageSize);
  s.pageSize = size >= 0 && size < PageSizes::Count ? size : 0;
  s.orientation = index(kOrientation) == 1 ? 1 : 0;
  int *const margins[4] = {&s.leftMargin, &s.rightMargin, &s.topMargin, &s.bottomMargin};
  for (int i = 0; i < 4; ++i)
    *margins[i] = number(kMargins[i], *margins[i]);
  return s;
}

void PrintPageSettings::saveToEnvironment() const
{
  EnvironmentSettings *env = EnvironmentSettings::instance();
  if (!env)
    return;
  auto setChoice = [env](const char *key, int i) {
    EnvironmentPropertyValue *v = env->option(QString::fromLatin1(key));
    if (v && v->propertyClass() && i >= 0 && i < v->propertyClass()->enumerates().size())
      env->setValue(v, v->propertyClass()->enumerates().at(i));
  };
  setChoice(kPageSize, pageSize);
  setChoice(kOrientation, orientation ? 1 : 0);
  const int margins[4] = {leftMargin, rightMargin, topMargin, bottomMargin};
  for (int i = 0; i < 4; ++i)
    if (EnvironmentPropertyValue *v = env->option(QString::fromLatin1(kMargins[i])))
      env->setValue(v, QString::number(margins[i]));
}

PrintPreviewDialog::PrintPreviewDialog(PrintInterface *document, QWidget *parent)
    : PrintPreviewDialog(document, PrintPageSettings::fromEnvironment(), parent)
{
}

PrintPreviewDialog::PrintPreviewDialog(PrintInterface *document, const PrintPageSettings &settings, QWidget *parent)
    : TolmDialog(parent, QStringLiteral("Print Preview Dialog"), true), document_(document) {
  setCaption(QStringLiteral("Preview"));
  setHeading(QStringLiteral("Preview"));
  auto *main = new QHBoxLayout(mainFrame());
  preview_ = new PreviewWidget(mainFrame());
  main->addWidget(preview_, 100);

  auto *buttons = new QHBoxLayout(buttonFrame(true));
  buttons->setContentsMargins(11, 11, 11, 11);
  buttons->setSpacing(8);
  auto makeButton = [&](const QString &text, QStyle::StandardPixmap icon, bool repeat) {
    auto *b = new QToolButton(buttonFrame());
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setAutoRepeat(repeat);
    buttons->addWidget(b);
    return b;
  };
  first_ = makeButton(QStringLiteral("&First"), QStyle::SP_MediaSkipBackward, false);
  previous_ = makeButton(QStringLiteral("&Previous"), QStyle::SP_MediaSeekBackward, true);
  next_ = makeButton(QStringLiteral("&Next"), QStyle::SP_MediaSeekForward, true);
  last_ = makeButton(QStringLiteral("&Last"), QStyle::SP_MediaSkipForward, false);
  connect(first_, &QToolButton::clicked, this, &PrintPreviewDialog::firstPage);
  connect(previous_, &QToolButton::clicked, this, &PrintPreviewDialog::previousPage);
  connect(next_, &QToolButton::clicked, this, &PrintPreviewDialog::nextPage);
  connect(last_, &QToolButton::clicked, this, &PrintPreviewDialog::lastPage);
  buttons->addStretch(100);
  auto *close = new QPushButton(QStringLiteral("Close"), buttonFrame());
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(close);

  auto *painter = new QPainter;
  description_.painter = painter;
  description_.document = document;
  description_.metrics = preview_;
  if (document_)
    document_->beginPrinting(description_);
  layOutPrintDescription(description_, settings.pageSize, settings.orientation != 0, settings.leftMargin,
                         settings.rightMargin, settings.topMargin, settings.bottomMargin, preview_->logicalDpiX(),
                         preview_->logicalDpiY());
  preview_->setDescription(description_);
  const int pages = document_ ? (document_->setPageLayout(description_), document_->pageCount()) : 0;
  preview_->scrollBar()->setRange(0, std::max(0, pages - 1));
  preview_->scrollBar()->setSingleStep(1);
  connect(preview_->scrollBar(), &QScrollBar::valueChanged, this, &PrintPreviewDialog::setPageNumber);

  auto *option = new QHBoxLayout(optionFrame());
  option->setContentsMargins(11, 11, 11, 11);
  option->setSpacing(0);
  pageLabel_ = new QLabel(optionFrame());
  option->addWidget(pageLabel_);
  setPageNumber(0);
}

PrintPreviewDialog::~PrintPreviewDialog() {
  if (document_)
    document_->endPrinting();
  delete description_.painter;
}

QString PrintPreviewDialog::pageLabelText() const { return pageLabel_->text(); }

void PrintPreviewDialog::setPageNumber(int n) {
  const int c = document_ ? document_->pageCount() : 0;
  if (c < 1 || n < 0)
    n = 0;
  else
    n = std::min(n, c - 1);
  if (n == page_)
    return;
  preview_->scrollBar()->setValue(n);
  page_ = n;
  first_->setEnabled(n > 0 && c > 1);
  last_->setEnabled(n < c - 1 && c > 1);
  next_->setEnabled(n < c - 1);
  previous_->setEnabled(n > 0);
  preview_->update();
  pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(n + 1).arg(c));
}

void PrintPreviewDialog::firstPage() { setPageNumber(0); }
void PrintPreviewDialog::lastPage() { setPageNumber((document_ ? document_->pageCount() : 0) - 1); }
void PrintPreviewDialog::nextPage() { setPageNumber(page_ + 1); }
void PrintPreviewDialog::previousPage() { setPageNumber(page_ - 1); }

void PrintPreviewDialog::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_PageDown:
    nextPage();
    break;
  case Qt::Key_PageUp:
    previousPage();
    break;
  case Qt::Key_Home:
    firstPage();
    break;
  case Qt::Key_End:
    lastPage();
    break;
  default:
    TolmDialog::keyPressEvent(event);
  }
}
