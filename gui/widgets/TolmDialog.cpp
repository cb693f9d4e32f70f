#include "TolmDialog.h"

#include "DisclosurePanel.h"
#include "EnvironmentPropertyValue.h"
#include "GuiText.h"
#include "MessageBoxTitleLabel.h"
#include "PropertyClass.h"
#include "TolmFrame.h"
#include "TolmLinearGradient.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace {
const char *const buttonTexts[] = {
    "OK",         "Cancel",    "&Yes",     "&No",     "&Abort",  "&Retry", "&Ignore",  "Yes to &All", "N&o to All",
    "Save &All",  "Save &None", "&Install", "&Overwrite", "As &Binary", "As &Text", "Save &As", "&Save", "C&lose",
    "&Back",      "&Forward",  "< &Prev",  "&Next >", "Go To",   "&Recover", "&Discard"};

QRect desktopRect() {
  QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualGeometry() : QRect();
}

// Four comma-separated decimal integers, or an invalid rectangle.
bool parseGeometry(const QString &text, QRect *rect) {
  const QStringList fields = text.split(QLatin1Char(','));
  if (fields.size() != 4)
    return false;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = fields[i].trimmed().toInt(&ok, 10);
    if (!ok)
      return false;
  }
  *rect = QRect(v[0], v[1], v[2], v[3]);
  return true;
}
}  // namespace

namespace {
QPointer<QWidget> &mainWindowPointer() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

void TolmDialog::setMainWindow(QWidget *window) { mainWindowPointer() = window; }
QWidget *TolmDialog::mainWindow() { return mainWindowPointer(); }

QString TolmDialog::buttonText(int code) {
  if (code < 1 || code > LastCode)
    code = Ok;
  return QString::fromLatin1(buttonTexts[code - 1]);
}

TolmDialog::TolmDialog(QWidget *parent, const QString &name, bool modal, const QString &geometryKey,
                       const QSize &defaultSize, Qt::WindowFlags flags, EnvironmentSettings *settings)
    : QDialog(parent, flags) {
  setObjectName(name);
  setModal(modal);
  if (const QCursor *busy = QApplication::overrideCursor()) {
    // A dialog never shows the busy cursor of the operation that opened it.
    savedCursor_ = *busy;
    overrideCursorTaken_ = true;
    QApplication::restoreOverrideCursor();
  }
  if (!name.isEmpty())
    setCaption(guiText(guiKeyOf(name) + QStringLiteral(".caption")));
  if (mainWindow() && !mainWindow()->windowIcon().isNull())
    setWindowIcon(mainWindow()->windowIcon());
  if (!geometryKey.isEmpty()) {
    const QString internal = QStringLiteral("(Internal)");
    geometryClass_ = new PropertyClass(QStringLiteral("Environment/%1/Geometry").arg(geometryKey),
                                       PropertyClass::String, internal, internal, internal, internal);
    geometryValue_ = new EnvironmentPropertyValue(geometryClass_, EnvironmentPropertyValue::VersionScope, settings);
  }
  placeInitialGeometry(defaultSize);
}

TolmDialog::~TolmDialog() {
  if (overrideCursorTaken_)
    QApplication::setOverrideCursor(savedCursor_);
  delete geometryValue_;
  delete geometryClass_;
}

void TolmDialog::placeInitialGeometry(const QSize &defaultSize) {
  QRect rect;
  bool stored = geometryValue_ && parseGeometry(geometryValue_->valueText(), &rect);
  if (stored && rect.width() == 0 && rect.height() == 0)
    stored = false;
  if (!stored) {
    if (defaultSize.width() < 0 || defaultSize.height() < 0)
      return;
    // Centred over the parent's window where it is on the screen (else
    // over the screen), and kept on the screen.
    const QRect area = parentWidget() ? parentWidget()->window()->geometry() : desktopRect();
    rect = QRect(area.x() + (area.width() - defaultSize.width()) / 2,
                 area.y() + (area.height() - defaultSize.height()) / 2, defaultSize.width(), defaultSize.height());
    const QRect screen = desktopRect();
    if (rect.right() > screen.right())
      rect.moveRight(screen.right());
    if (rect.bottom() > screen.bottom())
      rect.moveBottom(screen.bottom());
    if (rect.left() < screen.left())
      rect.moveLeft(screen.left());
    if (rect.top() < screen.top())
      rect.moveTop(screen.top());
  }
  const QRect shown = rect & desktopRect();
  if (!shown.isEmpty())
    setGeometry(shown);
  else if (rect.isValid())
    resize(rect.size());
}

QVBoxLayout *TolmDialog::dialogLayout() {
  if (!layout_) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
  }
  return layout_;
}

QFrame *TolmDialog::mainFrame() {
  if (!main_) {
    main_ = new QFrame(this);
    main_->setObjectName(QStringLiteral("tolm-dialog-main-frame"));
    dialogLayout()->addWidget(main_, 100);
  }
  return main_;
}

QFrame *TolmDialog::headerFrame() {
  if (!header_) {
    header_ = new QFrame(this);
    header_->setObjectName(QStringLiteral("tolm-dialog-header-frame"));
    // The heading stands above the other frames whenever it is made.
    dialogLayout()->insertWidget(0, header_, 0);
  }
  return header_;
}

TolmFrame *TolmDialog::buttonFrame(bool sizeGrip) {
  if (!buttonFrame_) {
    buttonFrame_ = new TolmFrame(this, QStringLiteral("tolm-dialog-button-frame"));
    buttonFrame_->setFrameStyle(QFrame::NoFrame);
    dialogLayout()->addWidget(buttonFrame_, 0);
    if (sizeGrip)
      buttonFrame_->addSizeGrip();
  }
  return buttonFrame_;
}

TolmFrame *TolmDialog::optionFrame(bool sizeGrip) {
  if (!optionFrame_) {
    optionFrame_ = new TolmFrame(this, QStringLiteral("tolm-dialog-button-frame"));
    optionFrame_->setFrameStyle(QFrame::NoFrame);
    dialogLayout()->addWidget(optionFrame_, 0);
    if (sizeGrip)
      optionFrame_->addSizeGrip();
  }
  optionFrame_->show();
  return optionFrame_;
}

void TolmDialog::setButtons(int code0, int code1, int code2, int leadingSpace) {
  if ((code2 && !code1) || (code1 && !code0))
    code0 = code1 = code2 = 0;
  TolmFrame *frame = buttonFrame(true);
  auto *row = new QHBoxLayout(frame);
  row->setContentsMargins(11, 11, 11, 11);
  row->setSpacing(8);
  if (leadingSpace != 0)
    row->addSpacing(leadingSpace);
  row->addStretch(100);

  const int words[3] = {code0, code1, code2};
  buttonCount_ = 0;
  for (int i = 0; i < 3; ++i) {
    const int word = words[i];
    if (word & DefaultButton)
      defaultButton_ = i;
    if (word & EscapeButton)
      escapeButton_ = i;
    int code = word & 0xff;
    if (code == 0 && i == 0)
      code = Ok;
    if (code > LastCode)
      code = Ok;
    if (code != 0 && i > 0 && codes_[i - 1] == 0)
      code = 0;
    codes_[i] = code;
    flags_[i] = code ? (word & 0xff00) : 0;
    if (code)
      ++buttonCount_;
  }
  if (defaultButton_ >= 0 && codes_[defaultButton_] == 0)
    defaultButton_ = -1;
  if (escapeButton_ >= 0 && codes_[escapeButton_] == 0)
    escapeButton_ = -1;
  for (int i = 0; i < 3; ++i) {
    if (!codes_[i])
      continue;
    auto *b = new QPushButton(buttonText(codes_[i]), frame);
    b->setObjectName(QStringLiteral("button%1").arg(i + 1));
    if (i == defaultButton_) {
      b->setDefault(true);
      b->setFocus();
    }
    b->setAutoDefault(!(flags_[i] & NotAutoDefault));
    b->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(b, 0);
    if (!(flags_[i] & NotConnected))
      connect(b, &QPushButton::clicked, this, &TolmDialog::buttonClicked);
    buttons_[i] = b;
  }
  for (int i = 0; i < 3; ++i) {
    if (!buttons_[i])
      continue;
    if (flags_[i] & Rejects)
      connect(buttons_[i], &QPushButton::clicked, this, &TolmDialog::reject);
    if (flags_[i] & Accepts)
      connect(buttons_[i], &QPushButton::clicked, this, &TolmDialog::accept);
  }
}

QPushButton *TolmDialog::button(int code) const {
  const int i = buttonIndex(code);
  return i < 0 ? nullptr : buttons_[i];
}

int TolmDialog::buttonIndex(int code) const {
  for (int i = 0; i < 3; ++i)
    if (buttons_[i] && codes_[i] == code)
      return i;
  return -1;
}

int TolmDialog::buttonCode(int index) const { return index >= 0 && index < 3 ? codes_[index] : 0; }
int TolmDialog::buttonFlags(int index) const { return index >= 0 && index < 3 ? flags_[index] : 0; }
QPushButton *TolmDialog::buttonAt(int index) const { return index >= 0 && index < 3 ? buttons_[index] : nullptr; }

void TolmDialog::setHeading(const QString &text) { setHeading(text, TolmLinearGradient(44)); }

void TolmDialog::setHeading(const QString &text, const TolmLinearGradient &gradient) {
  QFrame *frame = headerFrame();
  if (!heading_) {
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    heading_ = new MessageBoxTitleLabel(text, frame, false);
    row->addWidget(heading_, 100);
  } else {
    heading_->setText(text);
  }
  heading_->setGradient(gradient);
}

DisclosurePanel *TolmDialog::disclosurePanel() {
  if (!panel_) {
    panel_ = new DisclosurePanel(QString(), mainFrame());
    panel_->setAutoFillBackground(mainFrame()->autoFillBackground());
    connect(panel_->disclosureWidget(), &DisclosureWidget::revealed, this, &TolmDialog::toggleExtension);
    connect(panel_->disclosureWidget(), &DisclosureWidget::concealed, this, &TolmDialog::toggleExtension);
  }
  return panel_;
}

void TolmDialog::toggleExtension() {
  if (!panel_)
    return;
  const QSize s = !panel_->disclosureWidget()->isConcealed() ? revealedSize_ : concealedSize_;
  if (s.width() >= 0 && s.height() >= 0) {
    setMinimumSize(s);
    setMaximumSize(s);
    resize(s);
  }
}

void TolmDialog::setCaption(const QString &caption) { setWindowTitle(caption); }

void TolmDialog::buttonClicked() {
  QObject *from = sender();
  for (int i = 0; i < 3; ++i)
    if (buttons_[i] && buttons_[i] == from) {
      done(codes_[i]);
      return;
    }
  done(0);
}

void TolmDialog::storeGeometry() {
  if (!geometryValue_)
    return;
  const QRect g = geometry();
  geometryValue_->setRect(g);
}

void TolmDialog::accept() {
  storeGeometry();
  QDialog::accept();
}

void TolmDialog::reject() {
  storeGeometry();
  QDialog::reject();
}

void TolmDialog::resizeEvent(QResizeEvent *event) {
  if (panel_ && !panel_->disclosureWidget()->isConcealed())
    revealedSize_ = event->size();
  else
    concealedSize_ = event->size();
  QDialog::resizeEvent(event);
}
