#include "TolmStatusBar.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PaintHelpers.h"
#include "TolmLinearGradient.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace {

// The kind of the message being shown right now.
int showingKind = TolmStatusBar::Plain;

std::function<QDateTime()> &statusClock()
{
  static std::function<QDateTime()> c = [] { return QDateTime::currentDateTime(); };
  return c;
}

QDateTime &lastImportant()
{
  static QDateTime t;
  return t;
}

} // namespace

TolmStatusBar::TolmStatusBar(QWidget *parent, const QString &name) : QStatusBar(parent)
{
  setObjectName(name);
  connect(this, &QStatusBar::messageChanged, this, &TolmStatusBar::newText);
}

void TolmStatusBar::setClock(std::function<QDateTime()> c)
{
  if (c)
    statusClock() = std::move(c);
  else
    statusClock() = [] { return QDateTime::currentDateTime(); };
  lastImportant() = QDateTime();
}

int TolmStatusBar::errorTimeout()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
    settings ? settings->option(QStringLiteral("Environment/Error Display Timeout")) : nullptr;
  return value ? value->intValue() : 5;
}

void TolmStatusBar::show(int kind, const QString &text)
{
  showingKind = kind;
  showMessage(text);
  showingKind = Plain;
  update();
}

void TolmStatusBar::removeMessage() { text_ = QString(); }

void TolmStatusBar::error(const QString &text) { show(Error, text); }

void TolmStatusBar::warning(const QString &text) { show(Warning, text); }

void TolmStatusBar::find(const QString &text) { show(Find, text); }

void TolmStatusBar::note(const QString &text) { show(Plain, text); }

void TolmStatusBar::newText(const QString &text)
{
  if (inContextMenu_)
    return;
  const QDateTime now = statusClock()();
  if (!lastImportant().isValid())
    lastImportant() = now;
  if (showingKind != Plain) {
    lastImportant() = now;
    kind_ = showingKind;
    text_ = text;
    return;
  }
  if (lastImportant().secsTo(now) >= errorTimeout()) {
    kind_ = Plain;
    text_ = text;
    update();
  }
}

void TolmStatusBar::contextMenuEvent(QContextMenuEvent *event)
{
  event->accept();
  inContextMenu_ = true;
  emit contextMenuRequested(event->globalPos());
  inContextMenu_ = false;
}

void TolmStatusBar::paintEvent(QPaintEvent *event)
{
  QStatusBar::paintEvent(event);
  if (kind_ == Plain || text_.isEmpty())
    return;
  int r = width() - 1;
  for (QObject *child : children()) {
    auto *w = qobject_cast<QWidget *>(child);
    if (w && w->isVisible() && w->x() < r && w->x() > 0)
      r = w->x();
  }
  QPainter p(this);
  const QString shown = elideText(text_, fontMetrics(), r - 13);
  p.fillRect(QRect(r - 5, 0, 4, height()), palette().color(QPalette::Window));
  if (r <= 4)
    return;
  QColor pen;
  if (kind_ == Find) {
    TolmLinearGradient g;
    g.addStop(QColor(183, 201, 238), 0.0f);
    g.addStop(QColor(118, 157, 218), 1.0f);
    g.setEdgeColors(TolmLinearGradient::AllEdges, QColor(77, 49, 141));
    g.draw(p, QRect(QPoint(1, 1), QPoint(r - 5, height() - 2)));
    pen = palette().color(QPalette::WindowText);
  } else {
    const TolmLinearGradient g(kind_ == Warning ? 0xF29 : 0xF2A);
    g.drawHorizontal(p, QRect(QPoint(1, 1), QPoint(r - 2, height() - 2)));
    pen = g.textColor().isValid() ? g.textColor() : palette().color(QPalette::WindowText);
  }
  p.setPen(pen);
  p.drawText(QRect(8, 0, r + 2, height() - 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
