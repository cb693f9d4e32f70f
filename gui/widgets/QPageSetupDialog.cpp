#include "QPageSetupDialog.h"

#include "PageSizes.h"
#include "TolmLineEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

QPagePreviewWidget::QPagePreviewWidget(QWidget *parent) : QWidget(parent) { setMinimumSize(120, 140); }

void QPagePreviewWidget::setLeftMargin(int mm) { left_ = mm; update(); }
void QPagePreviewWidget::setRightMargin(int mm) { right_ = mm; update(); }
void QPagePreviewWidget::setTopMargin(int mm) { top_ = mm; update(); }
void QPagePreviewWidget::setBottomMargin(int mm) { bottom_ = mm; update(); }
void QPagePreviewWidget::setLandscape(bool on) { landscape_ = on; update(); }
void QPagePreviewWidget::setPageSize(int index) { pageSize_ = index; update(); }

QRect QPagePreviewWidget::pageRect() const {
  QSize paper = PageSizes::points(pageSize_);
  if (!paper.isValid())
    paper = PageSizes::points(0);
  int pw = paper.width(), ph = paper.height();
  if (landscape_)
    std::swap(pw, ph);
  const int W = width(), H = height();
  if (ph < pw) {
    const int e = W - 20, f = ph * e / pw;
    return QRect(10, (H - f) / 2, e, f);
  }
  const int f = H - 20, e = pw * f / ph;
  return QRect((W - e) / 2, 10, e, f);
}

QRect QPagePreviewWidget::marginRect() const {
  QSize paper = PageSizes::points(pageSize_);
  if (!paper.isValid())
    paper = PageSizes::points(0);
  int pw = paper.width(), ph = paper.height();
  if (landscape_)
    std::swap(pw, ph);
  const QRect page = pageRect();
  const int e = page.width(), f = page.height();
  auto points = [](int mm) { return (mm * 720 + 127) / 254; };
  const int l = points(left_) * e / pw, r = points(right_) * e / pw;
  const int t = points(top_) * f / ph, b = points(bottom_) * f / ph;
  if (l + r < e && t + b < f)
    return QRect(page.x() + l, page.y() + t, e - l - r, f - t - b);
  return QRect();
}

void QPagePreviewWidget::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect page = pageRect();
  p.fillRect(page.translated(5, 5), palette().color(QPalette::Dark));
  p.setPen(palette().color(QPalette::WindowText));
  p.setBrush(palette().color(QPalette::Base));
  p.drawRect(page);
  const QRect margins = marginRect();
  if (!margins.isNull()) {
    p.setPen(QPen(palette().color(QPalette::WindowText), 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(margins);
  }
}

QString QPageSetupDialog::paperSourceName(int index) {
  static const char *const names[] = {"Only One", "Lower", "Middle", "Manual", "Envelope", "Envelope (Manual)",
                                      "Automatically Select", "Tractor", "Small Format", "Large format",
                                      "Large Capacity", "Cassette", "Form Source"};
  return index >= 0 && index < 13 ? QString::fromLatin1(names[index]) : QStringLiteral("Unknown");
}

QPageSetupDialog::QPageSetupDialog(QWidget *parent, const QString &printerName)
    : TolmDialog(parent, QStringLiteral("Page Setup Dialog"), true) {
  setCaption(QStringLiteral("Page Setup"));
  const QString printer = printerName.isNull() ? QPrinterInfo::defaultPrinterName() : printerName;
  // With no printer installed, printing writes a PDF file: say so rather
  // than end the heading on nothing.
  setHeading(QStringLiteral("Set up page sizes for ") +
             (printer.trimmed().isEmpty() ? QStringLiteral("printing to PDF (no printer is installed)") : printer));
  auto *outer = new QVBoxLayout(mainFrame());
  outer->setSpacing(6);
  outer->setContentsMargins(7, 7, 7, 7);
  auto *row = new QHBoxLayout;
  row->setSpacing(6);
  outer->addLayout(row);
  auto *leftColumn = new QVBoxLayout;
  leftColumn->setSpacing(6);
  row->addLayout(leftColumn);

  auto *paper = new QGroupBox(QStringLiteral("Paper"), mainFrame());
  paper->setObjectName(QStringLiteral("paperGroupBox"));
  auto *paperGrid = new QGridLayout(paper);
  paperGrid->setSpacing(6);
  paperGrid->setContentsMargins(11, 11, 11, 11);
  sizeCombo_ = new TolmComboBox(paper);
  sizeCombo_->setObjectName(QStringLiteral("paperSizeCombo"));
  sourceCombo_ = new TolmComboBox(paper);
  sourceCombo_->setObjectName(QStringLiteral("paperSourceCombo"));
  const QIcon paperIcon = style()->standardIcon(QStyle::SP_FileIcon);
  const QIcon envelopeIcon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
  for (int i = 0; i < PageSizes::Count; ++i)
    sizeCombo_->addItem(PageSizes::name(i).contains(QLatin1String("Envelope")) ? envelopeIcon : paperIcon,
                        PageSizes::name(i));
  const QIcon sourceIcon = style()->standardIcon(QStyle::SP_DriveFDIcon);
  for (int i = 1; i <= 11; ++i)
    sourceCombo_->addItem(sourceIcon, paperSourceName(i));
  sizeCombo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  sourceCombo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *sizeLabel = new QLabel(QStringLiteral("Si&ze:"), paper);
  auto *sourceLabel = new QLabel(QStringLiteral("&Source:"), paper);
  sizeLabel->setBuddy(sizeCombo_);
  sourceLabel->setBuddy(sourceCombo_);
  paperGrid->addWidget(sizeLabel, 0, 0);
  paperGrid->addWidget(sizeCombo_, 0, 1);
  paperGrid->addWidget(sourceLabel, 1, 0);
  paperGrid->addWidget(sourceCombo_, 1, 1);
  leftColumn->addWidget(paper);

  auto *lower = new QHBoxLayout;
  lower->setSpacing(6);
  leftColumn->addLayout(lower);
  auto *orientation = new QGroupBox(QStringLiteral("Orientation"), mainFrame());
  orientation->setObjectName(QStringLiteral("orientationGroupBox"));
  auto *orientationColumn = new QVBoxLayout(orientation);
  orientationColumn->setSpacing(6);
  orientationColumn->setContentsMargins(11, 11, 11, 11);
  portrait_ = new QRadioButton(QStringLiteral("Portrait"), orientation);
  portrait_->setObjectName(QStringLiteral("portraitRadioButton"));
  landscapeButton_ = new QRadioButton(QStringLiteral("Landscape"), orientation);
  landscapeButton_->setObjectName(QStringLiteral("landscapeRadioButton"));
  orientationColumn->addWidget(portrait_);
  orientationColumn->addWidget(landscapeButton_);
  lower->addWidget(orientation);

  auto *margins = new QGroupBox(QStringLiteral("Margins (millimeters)"), mainFrame());
  margins->setObjectName(QStringLiteral("marginGroupBox"));
  auto *marginGrid = new QGridLayout(margins);
  marginGrid->setSpacing(6);
  marginGrid->setContentsMargins(11, 11, 11, 11);
  auto spin = [&](const char *name) {
    auto *s = new QSpinBox(margins);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(1, 250);
    s->setSingleStep(1);
    return s;
  };
  left_ = spin("margin-left-spin");
  top_ = spin("margin-top-spin");
  right_ = spin("margin-right-spin");
  bottom_ = spin("margin-bottom-spin");
  auto addLabel = [&](const char *text, QSpinBox *buddy, int r, int c) {
    auto *l = new QLabel(QString::fromLatin1(text), margins);
    l->setBuddy(buddy);
    marginGrid->addWidget(l, r, c);
  };
  addLabel("&Left:", left_, 0, 0);
  marginGrid->addWidget(left_, 0, 1);
  marginGrid->addItem(new QSpacerItem(20, 20), 0, 2);
  addLabel("&Right", right_, 0, 3);
  marginGrid->addWidget(right_, 0, 4);
  addLabel("&Top", top_, 1, 0);
  marginGrid->addWidget(top_, 1, 1);
  addLabel("&Bottom", bottom_, 1, 3);
  marginGrid->addWidget(bottom_, 1, 4);
  lower->addWidget(margins);

  auto *previewGroup = new QGroupBox(QStringLiteral("Preview"), mainFrame());
  previewGroup->setObjectName(QStringLiteral("previewGroupBox"));
  previewGroup->setMinimumWidth(150);
  auto *previewLayout = new QVBoxLayout(previewGroup);
  previewLayout->setContentsMargins(10, 10, 10, 10);
  preview_ = new QPagePreviewWidget(previewGroup);
  previewLayout->addWidget(preview_);
  row->addWidget(previewGroup, 100);

  setButtons(1 | DefaultButton | Accepts, 2 | EscapeButton | Rejects);
  setTabOrder(sizeCombo_, sourceCombo_);
  setTabOrder(sourceCombo_, portrait_);
  setTabOrder(portrait_, left_);
  setTabOrder(left_, right_);
  setTabOrder(right_, top_);
  setTabOrder(top_, bottom_);

  for (QSpinBox *s : {left_, top_, right_, bottom_}) {
    s->setValue(15);
    connect(s, &QSpinBox::valueChanged, this, &QPageSetupDialog::updatePreview);
  }
  portrait_->setChecked(true);
  connect(portrait_, &QRadioButton::clicked, this, &QPageSetupDialog::updatePreview);
  connect(landscapeButton_, &QRadioButton::clicked, this, &QPageSetupDialog::updatePreview);
  connect(sizeCombo_, &QComboBox::activated, this, &QPageSetupDialog::paperSizeChanged);
  updatePreview();
}

bool QPageSetupDialog::landscape() const { return !portrait_->isChecked(); }
int QPageSetupDialog::leftMargin() const { return left_->value(); }
int QPageSetupDialog::rightMargin() const { return right_->value(); }
int QPageSetupDialog::topMargin() const { return top_->value(); }
int QPageSetupDialog::bottomMargin() const { return bottom_->value(); }

void QPageSetupDialog::setLandscape(bool on) {
  (on ? landscapeButton_ : portrait_)->setChecked(true);
  preview_->setLandscape(on);
}
void QPageSetupDialog::setLeftMargin(int mm) { left_->setValue(mm); preview_->setLeftMargin(mm); }
void QPageSetupDialog::setRightMargin(int mm) { right_->setValue(mm); preview_->setRightMargin(mm); }
void QPageSetupDialog::setTopMargin(int mm) { top_->setValue(mm); preview_->setTopMargin(mm); }
void QPageSetupDialog::setBottomMargin(int mm) { bottom_->setValue(mm); preview_->setBottomMargin(mm); }

void QPageSetupDialog::setPageSize(int index) {
  pageSize_ = index;
  const QSignalBlocker block(sizeCombo_);
  sizeCombo_->setCurrentIndex(index);
  preview_->setPageSize(index);
}

void QPageSetupDialog::paperSizeChanged(int index) { setPageSize(index); }

void QPageSetupDialog::updatePreview() {
  preview_->setLandscape(landscape());
  preview_->setPageSize(pageSize_);
  preview_->setLeftMargin(left_->value());
  preview_->setRightMargin(right_->value());
  preview_->setTopMargin(top_->value());
  preview_->setBottomMargin(bottom_->value());
}
