/*
 * Reads a block of target memory and paints it as a picture. evaluate() turns the fields into a
 * checked size and address and makes a black image_. refreshPicture() then has the debugger read
 * the block with this window as the receiver, so dumpValue() fills image_ pixel by pixel before it
 * goes into the label. The label holds either that picture or a badge from showStatus(). A null
 * image_ is the sign that no usable configuration has been evaluated.
 */
#include "FrameBufferWindow.h"

#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "HException.h"
#include "HardwareIcons.h"
#include "ParserException.h"
#include "SymbolicDebuggerInterface.h"
#include "TolmDialog.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmMessageBox.h"
#include "WidgetStrip.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDomDocument>
#include <QDomElement>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

FrameBufferWindow::FrameBufferWindow(DebugWindowHost *host, QWidget *parent)
  : DisplayWindow(host, QStringLiteral("Frame Buffer"), QStringLiteral("FrameBufferWindow"), parent,
                  QStringLiteral("$ide_frame_buffer_window"))
{
  WidgetStrip *strip = toolStrip();
  SymbolicDebuggerInterface *d = host ? host->currentDebugger() : nullptr;
  const QStringList spaces = d ? d->memorySpaces() : QStringList();
  // The combo is built only when there is a choice to make by name. With no debugger, or one that
  // reports a single unnamed space, spaceCombo_ stays null, and addressSpace(), setAddressSpace()
  // and updateDisplay() test for that.
  if (!spaces.isEmpty() && !(spaces.size() == 1 && spaces[0].isEmpty())) {
    strip->addWidget(new QLabel(QStringLiteral("Memory: ")));
    spaceCombo_ = new QComboBox;
    spaceCombo_->setObjectName(QStringLiteral("MemorySpaceCombo:flat"));
    spaceCombo_->addItems(spaces);
    strip->addWidget(spaceCombo_);
    // activated fires for a choice made by the user and not for setCurrentIndex(), so refilling or
    // restoring the combo starts no read.
    connect(spaceCombo_, QOverload<int>::of(&QComboBox::activated), this, &FrameBufferWindow::addressSpaceChanged);
  }
  strip->addWidget(new QLabel(QStringLiteral("Address: ")));
  addressEdit_ = new TolmLineEdit(nullptr, QStringLiteral("memory-address-line-edit:flat"));
  addressEdit_->setMinimumWidth(120);
  strip->addWidget(addressEdit_);
  strip->addWidget(new QLabel(QStringLiteral(" Size: ")));
  widthEdit_ = new TolmLineEdit(nullptr, QStringLiteral("frame-buffer-width-line-edit:flat"));
  widthEdit_->setPlaceholderText(QStringLiteral("Width"));
  widthEdit_->setFixedWidth(60);
  strip->addWidget(widthEdit_);
  strip->addWidget(new QLabel(QString(QChar(0x00D7))));
  heightEdit_ = new TolmLineEdit(nullptr, QStringLiteral("frame-buffer-height-line-edit:flat"));
  heightEdit_->setPlaceholderText(QStringLiteral("Height"));
  heightEdit_->setFixedWidth(60);
  strip->addWidget(heightEdit_);
  refreshButton_ = new QToolButton;
  refreshButton_->setIcon(HardwareIcons::icon(QStringLiteral("refresh")));
  refreshButton_->setAutoRaise(true);
  refreshButton_->setToolTip(QStringLiteral("Refresh"));
  refreshButton_->setEnabled(false);
  strip->addWidget(refreshButton_);
  strip->addStretch(100);
  for (TolmLineEdit *e : {addressEdit_, widthEdit_, heightEdit_})
    connect(e, &QLineEdit::returnPressed, this, &FrameBufferWindow::evaluate);
  connect(refreshButton_, &QToolButton::clicked, this, &FrameBufferWindow::evaluate);
  if (host)
    connect(host, &DebugWindowHost::invalidateMemoryWindows, this, &DisplayWindow::invalidate);

  auto *container = new QWidget;
  container->setAutoFillBackground(true);
  container->setBackgroundRole(QPalette::Base);
  auto *grid = new QGridLayout(container);
  pictureLabel_ = new QLabel;
  // The empty outer rows and columns take up the spare space, which keeps the label centred at its
  // own size in the middle cell.
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(0, 1);
  grid->addWidget(pictureLabel_, 1, 1);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(2, 1);
  mainLayout()->addWidget(container, 100);
  // Has to come last: reset() writes to pictureLabel_ and refreshButton_, which must exist by
  // then.
  reset();
}

QString FrameBufferWindow::defaultDockSite(const QString &) const
{
  return QStringLiteral("DockLeftBottom");
}

// Changes the member and the field but reads nothing. evaluate() parses the field again, so a
// value outside its limits set here lasts only until then.
void FrameBufferWindow::setBufferWidth(int width)
{
  bufferWidth_ = width;
  widthEdit_->setText(QString::number(width));
}

void FrameBufferWindow::setBufferHeight(int height)
{
  bufferHeight_ = height;
  heightEdit_->setText(QString::number(height));
}

QString FrameBufferWindow::addressText() const
{
  return addressEdit_->text();
}

void FrameBufferWindow::setAddressText(const QString &text)
{
  addressEdit_->setText(text);
}

QString FrameBufferWindow::addressSpace() const
{
  return spaceCombo_ ? spaceCombo_->currentText() : QString();
}

// A name the combo does not hold is ignored and the current choice stays.
void FrameBufferWindow::setAddressSpace(const QString &space)
{
  if (spaceCombo_ && spaceCombo_->findText(space) >= 0)
    spaceCombo_->setCurrentIndex(spaceCombo_->findText(space));
}

void FrameBufferWindow::showStatus(const QString &text)
{
  status_ = text;
  const QPixmap badge = gradientTextPixmap(TolmLinearGradient(TolmLinearGradient::BadgeGray | 0xF00), text,
                                           font(), 15, 10);
  pictureLabel_->setPixmap(badge);
  // The label is sized in device independent units: at a pixel ratio of 2, a badge 200 pixels wide
  // gets a label 100 wide.
  pictureLabel_->resize(badge.deviceIndependentSize().toSize());
}

void FrameBufferWindow::spaceSelected(int) {}

void FrameBufferWindow::addressSpaceChanged(int)
{
  evaluate();
}

void FrameBufferWindow::evaluate()
{
  // Dropped before anything can fail, so each early return below leaves image_ null, which
  // updateDisplay() takes as failure.
  image_ = QImage();
  bool ok = false;
  const int width = widthEdit_->text().toInt(&ok, 10);
  // Text that is no number, or a number outside the limits, becomes -1: 1280 is kept, while 0 and
  // 1281 are not.
  bufferWidth_ = ok && width >= 1 && width <= 1280 ? width : -1;
  const int height = heightEdit_->text().toInt(&ok, 10);
  bufferHeight_ = ok && height >= 1 && height <= 1024 ? height : -1;
  if (bufferWidth_ < 0 || bufferHeight_ < 0)
    return;
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  if (!host() || !host()->isTargetConnected()) {
    reset();
    return;
  }
  uint32_t address = 0;
  if (d && !addressEdit_->text().trimmed().isEmpty()) {
    EvaluationContext context;
    // With no frame selected the index can be negative; raising it to 0 still gives the expression
    // a frame to find local names in.
    const int frame = std::max(0, host()->currentCallFrame());
    if (frame < d->frameCount())
      context.frame = d->frame(frame);
    ExpressionValue value;
    try {
      if (!d->evaluate(context, addressEdit_->text(), value))
        return;
    } catch (const ParserException &) {
      return;
    }
    // Only the low 32 bits are kept. A blank address field skips this block and leaves address 0.
    address = uint32_t(value.toRawBits());
  }
  // Tests the start address alone; the rest of the block is left to the read in refreshPicture().
  if (d && d->readableLength(addressSpace(), address) == 0) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QStringLiteral("Target System"),
                        caption() + QStringLiteral(" address error"),
                        QString::asprintf("Address 0x%08x not in a valid memory range", address), TolmDialog::Ok);
    return;
  }
  baseAddress_ = address;
  readFailed_ = false;
  image_ = QImage(bufferWidth_, bufferHeight_, QImage::Format_RGB32);
  // Pixels for which no value arrives stay black.
  image_.fill(Qt::black);
  refreshPicture();
}

void FrameBufferWindow::refreshPicture()
{
  SymbolicDebuggerInterface *d = host() ? host()->currentDebugger() : nullptr;
  if (!host() || !host()->isTargetConnected()) {
    showStatus(QStringLiteral("No target connection"));
    return;
  }
  if (image_.isNull()) {
    showStatus(QStringLiteral("Configuration error"));
    return;
  }
  if (!d || d->readableLength(addressSpace(), baseAddress_) == 0) {
    // The order matters: reset() puts up its own "No target connection" badge, which the next call
    // replaces with the real reason.
    reset();
    showStatus(QStringLiteral("Can't read memory"));
    return;
  }
  refreshButton_->setEnabled(true);
  try {
    // Four bytes a pixel, delivered to dumpValue() as 4-byte entries. The largest picture, 1280 by
    // 1024, makes 5242880 bytes, well within an int.
    d->readMemory(addressSpace(), baseAddress_, uint32_t(bufferWidth_ * bufferHeight_ * 4), 4, true, this);
  } catch (const HException &) {
    showStatus(QStringLiteral("Can't read memory"));
    return;
  }
  const QPixmap picture = QPixmap::fromImage(image_);
  if (picture.isNull()) {
    showStatus(QStringLiteral("Can't read memory"));
    return;
  }
  // An empty status means that a picture is on show.
  status_.clear();
  pictureLabel_->setPixmap(picture);
  pictureLabel_->resize(picture.size());
}

void FrameBufferWindow::beginDump(uint32_t, int, int, uint32_t &) {}

// Places one word by its distance from baseAddress_, so the order of arrival does not matter.
// Addresses before the block or beyond its last pixel are dropped.
void FrameBufferWindow::dumpValue(uint32_t address, uint64_t value)
{
  if (readFailed_ || address < baseAddress_ || image_.isNull())
    return;
  // With a width of 320, the word at baseAddress_ + 1284 has index 321 and lands at x 1, y 1.
  const uint32_t i = (address - baseAddress_) / 4;
  if (i >= uint32_t(bufferWidth_ * bufferHeight_))
    return;
  // Format_RGB32 expects 0xFF in the top byte, so whatever the target holds there is replaced.
  image_.setPixel(int(i % uint32_t(bufferWidth_)), int(i / uint32_t(bufferWidth_)),
                  0xFF000000u | (uint32_t(value) & 0x00FFFFFFu));
}

void FrameBufferWindow::updateDisplay()
{
  if (!host() || !host()->isTargetConnected()) {
    reset();
    return;
  }
  SymbolicDebuggerInterface *d = host()->currentDebugger();
  if (d && spaceCombo_) {
    const QStringList spaces = d->memorySpaces();
    if (!spaces.isEmpty()) {
      // clear() loses the selection, so the name is kept and chosen again if the new list still
      // has it.
      const QString previous = spaceCombo_->currentText();
      spaceCombo_->clear();
      spaceCombo_->addItems(spaces);
      setAddressSpace(previous);
    }
  }
  evaluate();
  // Covers the returns in evaluate() that show nothing in the label. When image_ exists,
  // refreshPicture() has already set the picture or its own message, which must not be
  // overwritten.
  if (image_.isNull())
    showStatus(QStringLiteral("Configuration error"));
}

void FrameBufferWindow::reset()
{
  DisplayWindow::reset();
  showStatus(QStringLiteral("No target connection"));
  refreshButton_->setEnabled(false);
}

void FrameBufferWindow::contextMenuEvent(QContextMenuEvent *event)
{
  // Accepting the event keeps it from travelling on to the parent widget.
  event->accept();
}

// Stores the size last set or evaluated, not the text in the size fields; the address is kept as
// the expression typed.
void FrameBufferWindow::saveSession(QDomDocument &document, QDomElement &element) const
{
  QDomElement e = document.createElement(QStringLiteral("FrameBufferWindow"));
  e.setAttribute(QStringLiteral("bufferWidth"), bufferWidth_);
  e.setAttribute(QStringLiteral("bufferHeight"), bufferHeight_);
  e.setAttribute(QStringLiteral("addressText"), addressText());
  e.setAttribute(QStringLiteral("addressSpace"), addressSpace());
  element.appendChild(e);
}

void FrameBufferWindow::restoreSession(const QDomElement &element)
{
  // Takes the first child whatever its tag, so the element passed in must be one that holds this
  // window's settings first.
  const QDomElement e = element.firstChildElement();
  if (e.isNull())
    return;
  // A missing attribute reads as -1, which evaluate() rejects as a size. Nothing is read from the
  // target here; that waits for the next evaluate().
  setBufferWidth(e.attribute(QStringLiteral("bufferWidth"), QStringLiteral("-1")).toInt());
  setBufferHeight(e.attribute(QStringLiteral("bufferHeight"), QStringLiteral("-1")).toInt());
  setAddressText(e.attribute(QStringLiteral("addressText")));
  setAddressSpace(e.attribute(QStringLiteral("addressSpace")));
}
