/*
 * Draws and drives the tool buttons, clipboard buttons and tool bars. A text button is an
 * icon-only button whose icon holds four pictures of its label, one per gradient; the setters mark
 * them stale through iconsDirty_ and rebuildTextPixmaps() paints them again. Mouse presses and
 * releases with Shift or Control bypass QToolButton and end in shiftClicked(), with
 * modifierPressed_ carrying the state from press to release. A button marked as modified leaves
 * the icon background aside and paints a gradient face itself. ClipboardToolButton paints its icon
 * and lines of text over the ordinary button drawing.
 */
#include "TolmToolButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "PaintHelpers.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

TolmToolButton::TolmToolButton(QWidget *parent, const QString &name) : QToolButton(parent) {
  setObjectName(name);
  init();
}

TolmToolButton::TolmToolButton(Qt::ArrowType arrow, QWidget *parent, const QString &name) : QToolButton(parent) {
  setObjectName(name);
  setArrowType(arrow);
  init();
}

// The slot is a string made with SLOT(), so it is matched by name at run time. Without a receiver
// or a slot the button is simply left unconnected.
TolmToolButton::TolmToolButton(const QIcon &icon, const QString &textLabel, const QString &groupText,
                               const QObject *receiver, const char *slot, QWidget *parent, const QString &name)
    : QToolButton(parent) {
  setObjectName(name);
  setIcon(icon);
  setText(textLabel);
  setToolTip(textLabel);
  setStatusTip(groupText);
  if (receiver && slot)
    connect(this, SIGNAL(clicked()), receiver, slot);
  init();
}

// The delegated constructor has already painted the pictures in the inherited font and cleared the
// flag. It must be set again here, or rebuildTextPixmaps() would return at once and the label
// would keep the old font.
TolmToolButton::TolmToolButton(const TolmLinearGradient &normal, const TolmLinearGradient &other,
                               const QString &text, QWidget *parent, const QFont &font)
    : TolmToolButton(normal, other, text, parent) {
  setFont(font);
  iconsDirty_ = true;
  rebuildTextPixmaps();
}

TolmToolButton::TolmToolButton(const TolmLinearGradient &normal, const TolmLinearGradient &other,
                               const QString &text, QWidget *parent)
    : QToolButton(parent) {
  setObjectName(QStringLiteral("tool-no-background"));
  init();
  iconsDirty_ = true;
  // The gradients go in before the label, because setTextLabel() may paint the pictures straight
  // away and reads all four.
  normalGradient_ = normal;
  hoverGradient_ = other;
  pressedGradient_ = other;
  checkedGradient_ = other;
  setTextLabel(text, false);
  setToolTip(QString());
  // setTextLabel() skips the painting for an empty label or a hover gradient with fill number 0.
  // Setting the flag again makes sure the button ends up with its pictures in those cases too.
  iconsDirty_ = true;
  rebuildTextPixmaps();
  setAutoRaise(true);
}

// The label stays in text(), but Qt draws just the icon; text buttons therefore carry their label
// inside the icon.
void TolmToolButton::init() { setToolButtonStyle(Qt::ToolButtonIconOnly); }

void TolmToolButton::setDocumentModified(bool modified) {
  if (documentModified_ == modified)
    return;
  documentModified_ = modified;
  update();
}

void TolmToolButton::paintEvent(QPaintEvent *event) {
  if (!documentModified_) {
    QToolButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // Read before the state bits are cleared further down, since the face colour depends on them.
  const bool lit = option.state & (QStyle::State_Sunken | QStyle::State_On | QStyle::State_MouseOver);
  const TolmLinearGradient face((lit ? TolmLinearGradient::DarkOrange : TolmLinearGradient::Orange) |
                                TolmLinearGradient::AllEdges);
  face.draw(painter, rect());
  // The label in the gradient's own text colour.
  if (face.textColor().isValid()) {
    option.palette.setColor(QPalette::ButtonText, face.textColor());
    option.palette.setColor(QPalette::WindowText, face.textColor());
    option.palette.setColor(QPalette::BrightText, face.textColor());
  }
  // The gradient already shows the pressed or hovered look. With these bits left in, the style
  // could add its own on top, such as a shifted label or a raised look.
  option.state &= ~(QStyle::State_Sunken | QStyle::State_On | QStyle::State_MouseOver | QStyle::State_Raised);
  // Narrows the label to the button part, so that it is not centred over a separate menu arrow.
  // The face above still covers the whole widget.
  option.rect = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
  painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

// Stores a gradient and marks the pictures stale, but does not paint them. The setGradients()
// overloads paint after all four are in, so four changed gradients cost one rebuild.
bool TolmToolButton::replace(TolmLinearGradient &member, const TolmLinearGradient &gradient) {
  if (member == gradient)
    return false;
  member = gradient;
  iconsDirty_ = true;
  update();
  return true;
}

void TolmToolButton::setNormalGradient(const TolmLinearGradient &g) { replace(normalGradient_, g); }
void TolmToolButton::setHoverGradient(const TolmLinearGradient &g) { replace(hoverGradient_, g); }
void TolmToolButton::setPressedGradient(const TolmLinearGradient &g) { replace(pressedGradient_, g); }
void TolmToolButton::setCheckedGradient(const TolmLinearGradient &g) { replace(checkedGradient_, g); }

void TolmToolButton::setGradients(const TolmLinearGradient &normal, const TolmLinearGradient &pressed,
                                  const TolmLinearGradient &hover, const TolmLinearGradient &checked,
                                  const QString &text) {
  setNormalGradient(normal);
  setPressedGradient(pressed);
  setHoverGradient(hover);
  setCheckedGradient(checked);
  // Comes after the gradients: a changed label can rebuild the pictures here, which clears
  // iconsDirty_ and makes the check below do nothing. The tool tip this call sets is removed
  // again, as the label is already readable on the button.
  setTextLabel(text);
  setToolTip(QString());
  if (iconsDirty_)
    rebuildTextPixmaps();
}

void TolmToolButton::setGradients(const TolmLinearGradient &normal, const TolmLinearGradient &other,
                                  const QString &text) {
  setGradients(normal, other, other, other, text);
}

// Keeps the present label and tool tip and repaints the same text on the new gradients.
void TolmToolButton::setGradients(const TolmLinearGradient &normal, const TolmLinearGradient &other) {
  setNormalGradient(normal);
  setPressedGradient(other);
  setHoverGradient(other);
  setCheckedGradient(other);
  if (iconsDirty_)
    rebuildTextPixmaps();
}

void TolmToolButton::setTextLabel(const QString &label, bool toolTip) {
  const QString old = text();
  setText(label);
  if (toolTip)
    setToolTip(label);
  // A hover gradient with a fill number other than 0 is what marks a text button here. A plain
  // icon button fails the test, so its icon is not replaced by a picture of its label.
  if (old != label && hoverGradient_.fillNumber() != 0) {
    iconsDirty_ = true;
    rebuildTextPixmaps();
    update();
    setToolTip(QString());
  }
  // The size hint can depend on the text or the new icon size, so the layout has to ask again.
  updateGeometry();
}

void TolmToolButton::rebuildTextPixmaps() {
  if (!iconsDirty_)
    return;
  QIcon icon;
  const QString label = text();
  const QFont f = font();
  const QPixmap normal = gradientTextPixmap(normalGradient_, label, f, 5, 0);
  const QPixmap pressed = gradientTextPixmap(pressedGradient_, label, f, 5, 0);
  const QPixmap hover = gradientTextPixmap(hoverGradient_, label, f, 5, 0);
  const QPixmap checked = gradientTextPixmap(checkedGradient_, label, f, 5, 0);
  // QIcon picks by mode and state: Off and On follow the checked state, Active is the hovered
  // look. The pressed gradient thus serves a button that is on without the mouse over it, and the
  // checked gradient one that is on and hovered.
  icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
  icon.addPixmap(pressed, QIcon::Normal, QIcon::On);
  icon.addPixmap(hover, QIcon::Active, QIcon::Off);
  icon.addPixmap(checked, QIcon::Active, QIcon::On);
  setIcon(icon);
  // Without this QIcon would scale the pictures down to the default icon size. The size is in
  // logical pixels: a 200 x 40 pixmap with a device pixel ratio of 2 gives 100 x 20.
  setIconSize(normal.deviceIndependentSize().toSize());
  iconsDirty_ = false;
}

// The menu class is matched by name through the meta object, so its header is not needed here. The
// accelerators must go first, because showMenu() does not return until the menu is closed.
void TolmToolButton::openPopup() {
  if (QMenu *popup = menu()) {
    if (popup->inherits("TolmPopupMenu"))
      QMetaObject::invokeMethod(popup, "removeAccels");
  }
  showMenu();
}

namespace {
bool modifierHeld(const QMouseEvent *event) {
  return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}
}  // namespace

void TolmToolButton::mousePressEvent(QMouseEvent *event) {
  // A right click switches a checkable button on and does not switch it off again. QToolButton
  // does not see the press, so no clicked() follows.
  if (event->button() == Qt::RightButton && isCheckable()) {
    event->accept();
    setChecked(true);
    return;
  }
  if (event->button() == Qt::LeftButton && modifierHeld(event)) {
    // The base class is bypassed, so the button does not go down and clicked() cannot follow. The
    // flag remembers that the press began on the button.
    modifierPressed_ = hitButton(event->position().toPoint());
    event->accept();
    return;
  }
  modifierPressed_ = false;
  QToolButton::mousePressEvent(event);
}

void TolmToolButton::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && modifierHeld(event)) {
    // Both the press and the release need a modifier and must hit the button. Shift pressed only
    // after a plain press gives false here, and so does dragging off the button before letting go.
    const bool emitIt = modifierPressed_ && hitButton(event->position().toPoint());
    modifierPressed_ = false;
    event->accept();
    // A plain press released with a modifier held: the button goes back up
    // without a click instead of staying down.
    if (isDown())
      setDown(false);
    // Emitted last, when the flag is cleared and the button is up, so a slot finds the button at
    // rest.
    if (emitIt)
      emit shiftClicked();
    return;
  }
  modifierPressed_ = false;
  QToolButton::mouseReleaseEvent(event);
}

// QWidget's version ignores the event, which passes it on to the parent widget.
void TolmToolButton::contextMenuEvent(QContextMenuEvent *event) { QWidget::contextMenuEvent(event); }

FluentToolButton::FluentToolButton(QWidget *parent, const QString &name) : TolmToolButton(parent, name) {}

ClipboardToolButton::ClipboardToolButton(QWidget *parent, const QString &name) : QToolButton(parent) {
  setObjectName(name);
}

void ClipboardToolButton::setClipText(const QString &text) {
  if (clipText_ == text)
    return;
  clipText_ = text;
  update();
}

// A clip of "a", an empty line, "b", "c" and "d" gives a, b and c. A line of spaces is not empty
// and counts as one of the three.
QStringList ClipboardToolButton::shownLines() const {
  QStringList lines = clipText_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  while (lines.size() > 3)
    lines.removeLast();
  return lines;
}

namespace {
// The clipboard-ring item icon: a small clip board with a sheet on it.
QPixmap clipItemIcon() {
  // Made on the first call and shared by later ones; the drawing below is used when the resource
  // cannot be loaded.
  static const QPixmap icon = [] {
    QPixmap pm(QStringLiteral(":/icons/clipboard-item.png"));
    if (!pm.isNull())
      return pm;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(0x7A5A2E));
    p.setBrush(QColor(0xC8A064));
    p.drawRect(2, 2, 11, 13);
    p.setPen(QColor(0x909090));
    p.setBrush(Qt::white);
    p.drawRect(4, 4, 7, 9);
    p.setPen(QColor(0x6593CF));
    for (int y = 6; y <= 11; y += 2)
      p.drawLine(5, y, 9, y);
    p.setPen(QColor(0x505050));
    p.setBrush(QColor(0xB0B0B0));
    p.drawRect(5, 1, 5, 2);
    p.end();
    return QPixmap::fromImage(image);
  }();
  return icon;
}
}  // namespace

void ClipboardToolButton::paintEvent(QPaintEvent *event) {
  QToolButton::paintEvent(event);
  QPainter painter(this);
  painter.drawPixmap(3, 2, clipItemIcon());
  const QFontMetrics metrics(font());
  const QWidget *grandparent = parentWidget() ? parentWidget()->parentWidget() : nullptr;
  // The text is cut to the width of the widget two levels up, or of the button itself if there is
  // none. A grandparent 245 pixels wide leaves 200 for a line.
  const int width = (grandparent ? grandparent->width() : this->width()) - 45;
  painter.setPen(palette().color(QPalette::ButtonText));
  const QStringList lines = shownLines();
  // drawText() takes the baseline, hence the ascent. With an ascent of 12 and a line spacing of 16
  // the baselines are 13, 29 and 45; x = 24 clears the 16-pixel icon drawn at 3.
  for (int i = 0; i < lines.size(); ++i)
    painter.drawText(24, metrics.ascent() + i * metrics.lineSpacing() + 1, elideText(lines[i], metrics, width));
}

TolmToolBar::TolmToolBar(QWidget *parent, const QString &name) : QToolBar(parent) { setObjectName(name); }

void TolmToolBar::addDecoration() { addWidget(new ToolBarDecoration(this)); }

// The role is copied once; a later change of the bar's role does not reach the decoration.
ToolBarDecoration::ToolBarDecoration(QToolBar *bar) : QWidget(bar) {
  setBackgroundRole(bar->backgroundRole());
  setFixedWidth(3);
}

// Replaces the earlier list. "Edit, Debug" gives "Edit" and "Debug", as the blanks around a name
// are trimmed.
void TolmToolBar::setPerspectives(const QString &commaSeparated) {
  perspectives_.clear();
  for (const QString &part : commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts))
    perspectives_.append(part.trimmed());
}
