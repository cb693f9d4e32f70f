#include "BuildLog.h"
#include "PunctuationProvider.h"

#include "BookmarkRecord.h"
#include "BookmarkStream.h"
#include <QFileInfo>
#include "GUIBuilder.h"
#include "TolmPopupMenu.h"

#include "DiagnosticParser.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"
#include "TextHelpers.h"
#include "TolmLinearGradient.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace {
// The unit of byte counts in progress texts and rates.
int sizeUnit = 0;

QString byteCount(int bytes)
{
  return formatSize(unsigned(qMax(bytes, 0)), sizeUnit, QStringLiteral("bytes"), QStringLiteral("B"), true, true);
}
} // namespace

// ------------------------------------------------------------------ icons

namespace BuildLogIcons {
QPixmap pixmap(int icon)
{
  static QMap<int, QPixmap> cache;
  auto it = cache.find(icon);
  if (it != cache.end())
    return *it;
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pm(QSize(16, 16) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  auto disc = [&p](const QColor &top, const QColor &bottom) {
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  };
  QFont f;
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  switch (icon) {
  case ErrorIcon:
    disc(QColor(240, 90, 80), QColor(190, 30, 30));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    break;
  case WarningIcon: {
    QPainterPath tri;
    tri.moveTo(8, 1.5);
    tri.lineTo(15, 14.5);
    tri.lineTo(1, 14.5);
    tri.closeSubpath();
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, QColor(255, 222, 90));
    g.setColorAt(1, QColor(235, 170, 20));
    p.setPen(QPen(QColor(170, 120, 0), 1));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(QColor(60, 40, 0));
    p.drawText(QRect(0, 3, 16, 12), Qt::AlignCenter, QStringLiteral("!"));
    break;
  }
  case NoteIcon:
    disc(QColor(120, 170, 240), QColor(40, 90, 190));
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
    break;
  case SuccessIcon:
    disc(QColor(110, 200, 100), QColor(40, 140, 40));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(4.5, 8.5), QPointF(7, 11));
    p.drawLine(QPointF(7, 11), QPointF(11.5, 5));
    break;
  case PlainMessage:
  case AltPlainMessage:
    p.setPen(QPen(QColor(130, 130, 140), 1));
    p.setBrush(icon == PlainMessage ? QColor(235, 238, 244) : QColor(220, 226, 236));
    p.drawRoundedRect(QRectF(3.5, 2.5, 9, 11), 1, 1);
    for (int y = 5; y <= 11; y += 2)
      p.drawLine(QPointF(5, y + 0.5), QPointF(icon == PlainMessage ? 11 : 9, y + 0.5));
    break;
  case InProgress:
    p.setPen(QPen(QColor(60, 110, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, -270 * 16);
    break;
  default: {
    // The four activity frames: a turning quarter.
    const int frame = icon - Activity0;
    p.setPen(QPen(QColor(200, 205, 215), 2));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.setPen(QPen(QColor(50, 110, 210), 2));
    p.drawArc(QRectF(2.5, 2.5, 11, 11), (90 - 90 * frame) * 16, -120 * 16);
    break;
  }
  }
  p.end();
  cache.insert(icon, pm);
  return pm;
}
} // namespace BuildLogIcons

using namespace BuildLogIcons;

// ------------------------------------------------------------------ item

BuildLogItem::BuildLogItem(BuildLog *log, BuildLogItem *parent, const QString &message)
  : TolmListViewItem(parent ? static_cast<QTreeWidgetItem *>(parent) : nullptr), log_(log), message_(message)
{
  if (!parent)
    log->listView()->addTopLevelItem(this);
  resultIndex_ = log->resultCount();
  setText(0, message);
  setPixmap(0, BuildLogIcons::pixmap(InProgress));
}

BuildLogItem::~BuildLogItem() = default;

void BuildLogItem::setMessage(const QString &text)
{
  message_ = text;
  setText(0, text);
  updateIcon();
  invalidateHeight();
}

void BuildLogItem::setFlags(int flags)
{
  const bool wrapWas = wordWrap();
  const bool timedWas = flags_ & Timed;
  flags_ = flags;
  setBold(flags & Bold);
  setItalic(flags & Italic);
  setMonospace(flags & Monospace);
  const bool wrap = flags & WordWrap;
  if (wrap != wrapWas) {
    setWordWrap(wrap);
    invalidateHeight();
  }
  if (flags & Opened)
    setExpanded(true);
  // The clock starts when the row becomes timed; changing its other flags
  // later (a failed group losing its terminated mark) keeps it running.
  if ((flags & Timed) && !timedWas)
    start_ = QDateTime::currentDateTime();
}

void BuildLogItem::countKind(int kind)
{
  lastKind_ = kind;
  switch (kind) {
  case Entry: ++entries_; break;
  case NoteKind: ++notes_; break;
  case WarningKind: ++warnings_; break;
  case ErrorKind: ++errors_; break;
  case FatalKind: ++fatal_; ++errors_; break;
  default: break;
  }
  updateIcon();
}

void BuildLogItem::updateIcon()
{
  if (childCount() > 0 || !custom_.isNull()) {
    repaint();
    return;
  }
  if (errors_ || fatal_)
    setPixmap(0, BuildLogIcons::pixmap(ErrorIcon));
  else if (warnings_)
    setPixmap(0, BuildLogIcons::pixmap(WarningIcon));
  else if (entries_)
    setPixmap(0, QPixmap());
  else if (notes_)
    setPixmap(0, BuildLogIcons::pixmap(NoteIcon));
}

void BuildLogItem::updateClosedIcon()
{
  if (!parentItem() || !custom_.isNull())
    return;
  if (errors_ || fatal_)
    setPixmap(0, BuildLogIcons::pixmap(ErrorIcon));
  else if (warnings_)
    setPixmap(0, BuildLogIcons::pixmap(WarningIcon));
  else if (notes_)
    setPixmap(0, BuildLogIcons::pixmap(NoteIcon));
  else
    setPixmap(0, BuildLogIcons::pixmap(PlainMessage));
}

bool BuildLogItem::markCompleted()
{
  if (completed_)
    return true;
  completed_ = true;
  updateTimes();
  return false;
}

QString BuildLogItem::timeText(qint64 shown)
{
  const qint64 s = shown / 1000;
  if (shown <= 9999)
    return QStringLiteral("%1.%2s").arg(s).arg((shown / 100) % 10);
  if (shown <= 59999)
    return QStringLiteral("%1s").arg(s);
  return QString::asprintf("%d:%02ds", int(s / 60), int(s % 60));
}

void BuildLogItem::updateTimes(const QDateTime &now)
{
  if (!(flags_ & Timed))
    return;
  qint64 elapsed = start_.isValid() ? start_.msecsTo(now) : 0;
  if (elapsed <= 0)
    elapsed = 1;
  qint64 shown = elapsed;
  if (!completed_)
    shown = qint64(double(elapsed) / double(done_ + 1) * double(total_ - done_));
  time_ = timeText(shown);
  rate_.clear();
  if (total_ > 1 && shown > 0) {
    const int rate = int(float(total_) * 1000.0f / float(shown) + 0.5f);
    if (flags_ & RateFiles)
      rate_ = QStringLiteral("%1 files/s").arg(rate);
    else if (flags_ & RateTargets)
      rate_ = QStringLiteral("%1 targets/s").arg(rate);
    else if (flags_ & RateProjects)
      rate_ = QStringLiteral("%1 projects/s").arg(rate);
    else if (flags_ & RateFolders)
      rate_ = QStringLiteral("%1 folders/s").arg(rate);
    else if (flags_ & RateBytes)
      rate_ = QStringLiteral("%1/s").arg(byteCount(rate));
  }
  repaint();
}

bool BuildLogItem::updateActivity(const QDateTime &now)
{
  if (!(flags_ & Timed) || completed_ || !start_.isValid())
    return false;
  const int frame = int((start_.msecsTo(now) / 1000) % 4);
  if (frame == activityFrame_)
    return false;
  activityFrame_ = frame;
  repaint();
  return true;
}

void BuildLogItem::setCustomPixmap(const QPixmap &pm)
{
  custom_ = pm;
  if (!pm.isNull())
    setPixmap(0, pm);
}

void BuildLogItem::setGradient(const TolmLinearGradient &gradient)
{
  gradient_ = std::make_unique<TolmLinearGradient>(gradient);
  repaint();
}

void BuildLogItem::setBookmark(const Bookmark &bookmark)
{
  bookmark_ = bookmark;
  if (!bookmark.location().isEmpty())
    QTreeWidgetItem::setFlags(QTreeWidgetItem::flags() | Qt::ItemIsDragEnabled);
}

void BuildLogItem::updateHeight()
{
  TolmListViewItem::updateHeight();
  if (!parentItem()) {
    const QTreeWidget *list = treeWidget();
    const QFontMetrics fm(list ? list->font() : QApplication::font());
    setRowHeight(2 * (fm.height() + 4));
  }
}

namespace {
bool progressBarShown = true;
bool estimateShown = true;
} // namespace

void BuildLogItem::setSizeUnit(int unitType) { sizeUnit = qBound(0, unitType, 2); }

void BuildLogItem::setProgressDisplay(bool bar, bool estimate)
{
  progressBarShown = bar;
  estimateShown = estimate;
}

QString BuildLogItem::progressText() const
{
  if (!(flags_ & Timed) || total_ <= 1)
    return completed_ && (flags_ & Timed) ? QStringLiteral("Completed in ") + time_ : QString();
  if (!estimateShown)
    return QString();
  QString text;
  const auto unit = [this]() -> QString {
    if (flags_ & RateFiles) return QStringLiteral("%1 files");
    if (flags_ & RateTargets) return QStringLiteral("%1 targets");
    if (flags_ & RateProjects) return QStringLiteral("%1 projects");
    if (flags_ & RateFolders) return QStringLiteral("%1 folders");
    return QString();
  }();
  if (completed_) {
    if (!unit.isEmpty())
      text = unit.arg(total_);
    else if (flags_ & RateBytes)
      text = byteCount(total_);
    else
      text = QStringLiteral("%1 steps").arg(formatSignedThousands(total_, false));
    return text + QStringLiteral(" in ") + time_;
  }
  if (unit.isEmpty() && (flags_ & RateBytes))
    return QStringLiteral("%1 of %2").arg(byteCount(done_), byteCount(total_)) + QStringLiteral(", ETA ") + time_;
  return QStringLiteral("%1 of %2").arg(done_).arg(total_) + QStringLiteral(", ETA ") + time_;
}

QPixmap BuildLogItem::badgePixmap(int column, int index) const
{
  if (column != 0)
    return QPixmap();
  QFont font = treeWidget() ? treeWidget()->font() : QApplication::font();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  const TolmLinearGradient back =
    badgeGradient(treeWidget() && treeWidget()->hasFocus(), isSelected(), isHovered());
  if (!countText_.isEmpty())
    return index == 0 ? gradientTextPixmap(back, countText_, font, 5, 0) : QPixmap();
  if (childCount() == 0)
    return QPixmap();
  int n = 0;
  QString one, many;
  if (index == 0) n = errors_, one = QStringLiteral("1 Error"), many = QStringLiteral("%1 Errors");
  else if (index == 1) n = warnings_, one = QStringLiteral("1 Warning"), many = QStringLiteral("%1 Warnings");
  else if (index == 2) n = notes_, one = QStringLiteral("1 Note"), many = QStringLiteral("%1 Notes");
  if (n == 0)
    return QPixmap();
  return gradientTextPixmap(back, n == 1 ? one : many.arg(n), font, 5, 0);
}

void BuildLogItem::paintCell(QPainter *p, const QPalette &pal, int column, int w, int alignment)
{
  if (parentItem()) {
    TolmListViewItem::paintCell(p, pal, column, w, alignment);
    return;
  }
  paintTopLevel(p, pal, column, w, height());
}

void BuildLogItem::paintTopLevel(QPainter *p, const QPalette &pal, int column, int w, int h)
{
  QTreeWidget *list = treeWidget();
  const QRect cell(0, 0, w, h);
  bool drewGradient = false;
  if (isCurrent() && list && list->hasFocus()) {
    TolmLinearGradient(TolmLinearGradient::FocusedHighlight).draw(*p, cell);
    drewGradient = true;
  } else if (gradient_) {
    gradient_->draw(*p, cell);
    drewGradient = true;
  } else if (isHovered()) {
    TolmLinearGradient(TolmLinearGradient::ListFace).draw(*p, cell);
    drewGradient = true;
  } else {
    p->fillRect(cell, pal.base());
  }
  // Text on a strong background is white.
  QColor textColour = pal.text().color();
  if (gradient_ && !(isCurrent() && list && list->hasFocus()) && gradient_->colorAt(0.5f).lightness() < 110)
    textColour = Qt::white;
  p->setPen(textColour);
  const QFont base = list ? list->font() : QApplication::font();
  const QFontMetrics fm(base);
  const int mid = h / 2;
  if (column == 1) {
    p->setFont(base);
    int baseline = mid;
    if (!(total_ <= 1 || completed_) && progressBarShown) {
      const int bx = (w - 160) / 2, by = (h - 14 - fm.height() - 4) / 2;
      p->setPen(QColor(164, 191, 229));
      p->setBrush(Qt::NoBrush);
      p->drawRect(bx, by, 159, 13);
      const int inner = 158;
      const int doneWidth = done_ >= total_ ? inner : done_ * inner / qMax(1, total_);
      TolmLinearGradient(TolmLinearGradient::GlassGreen).draw(*p, QRect(bx + 1, by + 1, doneWidth, 12));
      if (doneWidth < inner)
        TolmLinearGradient(TolmLinearGradient::GlassGray).draw(*p, QRect(bx + 1 + doneWidth, by + 1, inner - doneWidth, 12));
      baseline = h - 4;
      p->setPen(textColour);
    }
    const QString progress = progressText();
    if (!progress.isEmpty())
      p->drawText(QRect(10, 0, w - 60, baseline), Qt::AlignLeft | Qt::AlignBottom, progress);
    if (completed_ && !rate_.isEmpty()) {
      QFont bold = base;
      bold.setWeight(QFont::Bold);
      p->setFont(bold);
      p->drawText(QRect(10, mid, w - 60, mid), Qt::AlignLeft | Qt::AlignVCenter, rate_);
      p->setFont(base);
    }
    if (!completed_) {
      if (errors_ || warnings_) {
        const TolmLinearGradient fill(errors_ ? (TolmLinearGradient::DarkRed | TolmLinearGradient::AllEdges)
                                              : (TolmLinearGradient::Yellow | TolmLinearGradient::AllEdges));
        const QPixmap badge = gradientTextPixmap(fill, QStringLiteral(" %1 ").arg(errors_ ? errors_ : warnings_), base, 5, 0);
        const QSize bs = badge.deviceIndependentSize().toSize();
        p->drawPixmap(w - bs.width() - 11, (h - bs.height()) / 2, badge);
      }
    } else if ((!time_.isEmpty() || errors_ || warnings_ || entries_) && !(flags_ & NoStatusBox)) {
      QString text;
      int fill;
      if (errors_) text = QString::number(errors_), fill = TolmLinearGradient::DarkRed;
      else if (warnings_) text = QString::number(warnings_), fill = TolmLinearGradient::Yellow;
      else if (!entries_) {
        if (flags_ & TerminatedFlag) text = QString(3, QChar(0x00B7)), fill = TolmLinearGradient::PaleBlue;
        else text = QStringLiteral("OK"), fill = (flags_ & GreenBackground) ? TolmLinearGradient::StatusGreen : TolmLinearGradient::PaleBlue;
      } else text = QString::number(entries_), fill = TolmLinearGradient::DarkPurple;
      QFont bold = base;
      bold.setWeight(QFont::Bold);
      const int bh = fm.height() + 4;
      p->drawPixmap(w - 40, (h - bh) / 2,
                    centredTextGradientPixmap(TolmLinearGradient(fill | TolmLinearGradient::AllEdges), 30, bh, text, bold));
    }
  } else if (column == 0) {
    QPixmap icon;
    if (flags_ & TerminatedFlag)
      icon = BuildLogIcons::pixmap(ErrorIcon);
    else if ((flags_ & Timed) && !completed_)
      icon = BuildLogIcons::pixmap(Activity0 + qMax(0, activityFrame_));
    else if (!custom_.isNull())
      icon = custom_;
    else {
      const bool bad = errors_ || kind() > 3;
      const bool last = list && list->indexOfTopLevelItem(this) == list->topLevelItemCount() - 1 && childCount() == 0;
      icon = (!status_.isEmpty() || !last || completed_) ? BuildLogIcons::pixmap(bad ? ErrorIcon : (kind() == 0 && !completed_ ? PlainMessage : SuccessIcon))
                                                         : BuildLogIcons::pixmap(PlainMessage);
      if (kind() == WarningKind && !errors_)
        icon = BuildLogIcons::pixmap(WarningIcon);
      if (kind() == NoteKind && !errors_)
        icon = BuildLogIcons::pixmap(NoteIcon);
      if (kind() == 0 && !(flags_ & Summary) && !(flags_ & Timed) && childCount() == 0)
        icon = BuildLogIcons::pixmap((flags_ & Monospace) ? AltPlainMessage : PlainMessage);
    }
    const int iconX = 8;
    const QSize is = icon.deviceIndependentSize().toSize();
    p->drawPixmap(iconX, (h - is.height()) / 2, icon);
    const int tx = iconX + 16 + 13;
    QFont bold = base;
    bold.setWeight(QFont::DemiBold);
    p->setFont(bold);
    p->setPen(textColour);
    p->drawText(QRect(tx, 2, w - tx - 4, mid - 2), Qt::AlignLeft | Qt::AlignBottom,
                QFontMetrics(bold).elidedText(message_, Qt::ElideRight, w - tx - 4));
    p->setFont(base);
    QString second = status_;
    if (second.isEmpty() && childCount() > 0)
      second = static_cast<BuildLogItem *>(child(childCount() - 1))->message();
    if (second.isEmpty() && (flags_ & Timed) && total_ == 0 && !completed_)
      second = QStringLiteral("Pending");
    if (second.isEmpty() && !completed_ && (flags_ & Timed))
      second = QStringLiteral("Working");
    p->setPen(textColour == Qt::white ? QColor(Qt::white) : pal.color(QPalette::Dark).darker(130));
    const int secondWidth = qMin(fm.horizontalAdvance(second), w - tx - 4);
    p->drawText(QRect(tx, mid, secondWidth, mid - 2), Qt::AlignLeft | Qt::AlignTop,
                fm.elidedText(second, Qt::ElideRight, w - tx - 4));
    if (completed_) {
      int x = tx + secondWidth + 16;
      for (int i = 0; i < 3; ++i) {
        const QPixmap badge = badgePixmap(0, i);
        if (badge.isNull())
          continue;
        const QSize bs = badge.deviceIndependentSize().toSize();
        p->drawPixmap(x, mid + (mid - bs.height()) / 2 - 1, badge);
        x += bs.width() + 8;
      }
    }
    if (childCount() > 0) {
      p->setPen(QColor(110, 110, 120));
      p->setBrush(QColor(110, 110, 120));
      QPolygon tri;
      if (isExpanded())
        tri << QPoint(20, h - 14) << QPoint(28, h - 14) << QPoint(24, h - 10);
      else
        tri << QPoint(22, h - 16) << QPoint(26, h - 12) << QPoint(22, h - 8);
      p->drawPolygon(tri);
    }
  }
  if (!drewGradient && list && list->indexOfTopLevelItem(this) > 0) {
    p->setPen(QColor(240, 240, 240));
    p->drawLine(0, 0, w, 0);
  }
}

// ------------------------------------------------------------ list view

BuildLogListView::BuildLogListView(BuildLog *log, const QString &name) : TolmListView(log, name)
{
  setObjectName(name);
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("Message"), QStringLiteral("Status")});
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  header()->setSectionResizeMode(1, QHeaderView::Fixed);
  header()->resizeSection(1, 180);
  setHeaderHidden(true);
  setSortingEnabled(false);
  setAllColumnsShowFocus(true);
  setRootIsDecorated(false);
  setDisplayFlags(0);
  setDragEnabled(true);
  setUniformRowHeights(false);
}

BuildLogListView::~BuildLogListView() = default;

QMimeData *BuildLogListView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
  // A line of a note, warning or error drags its bookmark as every
  // bookmark list does: the bookmark record and its location as URI.
  for (QTreeWidgetItem *i : items)
    if (auto *row = dynamic_cast<BuildLogItem *>(i)) {
      const Bookmark b = row->bookmark();
      if (b.location().isEmpty() || b.kind() <= 0)
        continue;
      auto *data = new QMimeData;
      BookmarkStream stream(BookmarkStream::Binary);
      stream.writeInt(BookmarkRecord::CurrentVersion);
      BookmarkRecord::write(stream, b);
      data->setData(QStringLiteral("x-tarvik/tarvik-bookmark-item"), stream.data());
      data->setUrls({QUrl::fromLocalFile(b.location())});
      data->setText(QStringLiteral("%1:%2").arg(b.location()).arg(b.line()));
      return data;
    }
  return nullptr;
}

// ------------------------------------------------------------- text log

OutputLog::OutputLog(QWidget *parent) : TextLogWidget(parent) { setFollowOutput(true); }

void OutputLog::append(const QString &text) { TextLogWidget::append(text); }

void OutputLog::mouseDoubleClickEvent(QMouseEvent *event)
{
  if (event->button() == Qt::LeftButton && textRect().contains(event->position().toPoint())) {
    const int line = positionAt(event->position().toPoint()).line;
    if (line >= 0 && line < lineCount()) {
      selectLine(line);
      emit lineDoubleClicked(line);
      event->accept();
      return;
    }
  }
  TextLogWidget::mouseDoubleClickEvent(event);
}

void OutputLog::append(const QString &text, QColor color)
{
  if (!color.isValid()) {
    append(text);
    return;
  }
  // The colour as an escape of the nearest of the log's colours: red for
  // errors, the default otherwise.
  if (color.red() > 150 && color.green() < 100)
    TextLogWidget::append(QStringLiteral("\x1b[31m") + text + QStringLiteral("\x1b[0m"));
  else
    TextLogWidget::append(text);
}

// ------------------------------------------------------------------ log

namespace {
BuildLog *theBuildLog = nullptr;
std::function<bool()> buildingQuery;

// Keeps the place and button of the last mouse press on the list's
// viewport: the press a row reports is that one, wherever the pointer is
// by the time the row is told.
class PressRecorder : public QObject
{
public:
  explicit PressRecorder(QWidget *viewport) : QObject(viewport) { viewport->installEventFilter(this); }
  bool eventFilter(QObject *object, QEvent *event) override
  {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      auto *mouse = static_cast<QMouseEvent *>(event);
      global = static_cast<QWidget *>(object)->mapToGlobal(mouse->position().toPoint());
      button = mouse->button();
    }
    return false;
  }
  QPoint global;
  Qt::MouseButton button = Qt::NoButton;
};
}

void BuildLog::setBuildingQuery(std::function<bool()> query) { buildingQuery = std::move(query); }

BuildLog *BuildLog::buildLog() { return theBuildLog; }
void BuildLog::setBuildLog(BuildLog *log) { theBuildLog = log; }

bool BuildLog::cycleModeOfAll_ = false;

void BuildLog::setCycleModeOfAll(bool on)
{
  cycleModeOfAll_ = on;
  for (QWidget *w : QApplication::allWidgets())
    if (auto *log = qobject_cast<BuildLog *>(w))
      log->setCycleMode(on);
}

BuildLog::BuildLog(QWidget *parent, const QString &name) : QStackedWidget(parent)
{
  setObjectName(name);
  list_ = new BuildLogListView(this, QStringLiteral("build-log-list-view"));
  tracker_ = new FileLineTracker(this, QStringLiteral("output-log-file-line-tracker"), false);
  text_ = new OutputLog(this);
  addWidget(list_);
  addWidget(text_);
  setCurrentWidget(list_);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i, int) { taskDoubleClicked(i); });
  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *i, int) { taskDoubleClicked(i); });
  list_->viewport()->installEventFilter(this);
  auto *press = new PressRecorder(list_->viewport());
  connect(list_, &QTreeWidget::itemPressed, this, [this, press](QTreeWidgetItem *i, int) {
    taskMouseButtonPressed(press->button == Qt::LeftButton ? 1 : 0, i, press->global, 0);
  });
  connect(text_, &OutputLog::lineDoubleClicked, this, &BuildLog::textLineDoubleClicked);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    taskContextMenuRequested(list_->itemAt(pos), list_->viewport()->mapToGlobal(pos), list_->columnAt(pos.x()));
  });
}

BuildLog::~BuildLog()
{
  if (theBuildLog == this)
    theBuildLog = nullptr;
  delete parser_;
}

void BuildLog::clear()
{
  tracker_->clear();
  group_ = nullptr;
  list_->clear();
  text_->clear();
  results_.clear();
  cursor_ = 0;
  currentResult_ = -1;
  emit cleared();
}

void BuildLog::setDiagnosticParser(DiagnosticParser *parser)
{
  if (parser_ != parser)
    delete parser_;
  parser_ = parser;
}

BuildLogItem *BuildLog::newRow(BuildLogItem *parent, const QString &message)
{
  QTreeWidgetItem *current = list_->currentItem();
  QTreeWidgetItem *lastRow = nullptr;
  if (list_->topLevelItemCount() > 0) {
    lastRow = list_->topLevelItem(list_->topLevelItemCount() - 1);
    while (lastRow->childCount() > 0)
      lastRow = lastRow->child(lastRow->childCount() - 1);
  }
  BuildLogItem *above = nullptr;
  if (!parent && list_->topLevelItemCount() > 0)
    above = dynamic_cast<BuildLogItem *>(list_->topLevelItem(list_->topLevelItemCount() - 1));
  auto *row = new BuildLogItem(this, parent, message);
  if (!parent) {
    if (!current || current == lastRow)
      list_->setCurrentItem(row);
    if (above && !above->isCompleted())
      repaintNow(above);
  }
  return row;
}

void BuildLog::countInto(BuildLogItem *row, int kind)
{
  for (BuildLogItem *r = row; r; r = r->parentItem())
    r->countKind(kind);
}

void BuildLog::appendResult(const Bookmark &bookmark, BuildLogItem *row) { results_.append(Result{bookmark, row}); }

void BuildLog::makeVisible(BuildLogItem *row)
{
  if (!row || row->parentItem())
    return;
  QScrollBar *bar = list_->verticalScrollBar();
  if (!bar->isVisible() || bar->value() == bar->maximum())
    list_->scrollToItem(row);
}

void BuildLog::repaintNow(BuildLogItem *row)
{
  if (!row)
    return;
  row->refresh();
  if (!row->parentItem() && idle_)
    list_->viewport()->update(list_->itemRect(row));
}

QList<BuildLogItem *> BuildLog::topLevelItems() const
{
  QList<BuildLogItem *> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (auto *r = dynamic_cast<BuildLogItem *>(list_->topLevelItem(i)))
      rows << r;
  return rows;
}

namespace {

// Where the user turns on the echo of command lines, as the menus show it:
// the menu path of its command, else the Build menu's options and the
// setting's own name.
QString echoCommandPath(EnvironmentPropertyValue *echo)
{
  QString path;
  if (QObject *command = GUIBuilder::findObject(QStringLiteral("BuildShowCommandLinesOn")))
    path = GUIBuilder::menuPath(command);
  if (path.isEmpty()) {
    const PropertyClass *cls = echo ? echo->propertyClass() : nullptr;
    path = QStringLiteral("Build > Options > ") +
           (cls ? cls->shortDescription() : QStringLiteral("Echo Build Command Lines"));
  }
  return path;
}

} // namespace

BuildLogItem *BuildLog::beginGroup(BuildLogItem *parent, const QString &title, int flags, int job)
{
  addPlainOutput(job, title);
  BuildLogItem *row = newRow(parent, title);
  row->setFlags(flags);
  row->setPixmap(0, BuildLogIcons::pixmap(PlainMessage));
  // A step of a build: its command line is in the log only when the
  // option is on; the tool tip says where to turn it on.
  if (parent && job >= 0) {
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    EnvironmentPropertyValue *echo =
      settings ? settings->findPropertyValue(QStringLiteral("Environment/Build/Show Command Lines")) : nullptr;
    if (echo && !echo->toBool())
      row->setToolTip(0, title + QStringLiteral("\nThe command line is not shown: turn on %1 to see it in the log.")
                                   .arg(echoCommandPath(echo)));
  }
  if (flags & BuildLogItem::GreenBackground)
    row->setGradient(TolmLinearGradient(TolmLinearGradient::SolidGreen));
  else if (flags & BuildLogItem::RedBackground)
    row->setGradient(TolmLinearGradient(TolmLinearGradient::SolidRed));
  makeVisible(row);
  repaintNow(row);
  return row;
}

BuildLogItem *BuildLog::beginGroup(const QString &title, int flags, int job)
{
  BuildLogItem *row = beginGroup(group_, title, flags, job);
  group_ = row;
  return row;
}

void BuildLog::endGroup(BuildLogItem *row, const QString &status, const QString &countFormat)
{
  if (!row)
    return;
  if (!row->markCompleted())
    row->setStatus(QStringLiteral("Completed"));
  if (!status.isEmpty()) {
    row->setStatus(status);
    text_->append(status + QLatin1Char('\n'));
  }
  if (!countFormat.isEmpty())
    row->setCountText(QString(countFormat).replace(QStringLiteral("%1"), QString::number(row->childCount())));
  repaintNow(row);
  row->updateClosedIcon();
}

void BuildLog::endGroup(BuildLogItem *row, const Bookmark &bookmark)
{
  if (!row)
    return;
  endGroup(row, QString(), QString());
  if (row->childCount() == 0)
    row->setBookmark(bookmark);
}

void BuildLog::endGroup(const QString &status, const QString &countFormat)
{
  BuildLogItem *row = group_;
  endGroup(row, status, countFormat);
  if (row)
    group_ = row->parentItem();
}

void BuildLog::addPlainOutput(int job, const QString &text)
{
  if (job > 0)
    text_->append(QString::number(job) + QStringLiteral("> ") + text + QLatin1Char('\n'));
  else
    text_->append(text + QLatin1Char('\n'));
}

BuildLogItem *BuildLog::addResult(BuildLogItem *parent, const Bookmark &location, int flags, int start, int length)
{
  BuildLogItem *row = newRow(parent, location.title());
  row->setBookmark(location);
  row->setMessage(location.title());
  row->setFlags(flags);
  if (start >= 0)
    row->setMatch(start, length, QColor(0, 102, 204));
  makeVisible(row);
  tracker_->track(Path(location.location()), location.line());
  countInto(row, location.kind());
  appendResult(location, row);
  return row;
}

BuildLogItem *BuildLog::addResult(const Bookmark &location, int flags) { return addResult(group_, location, flags, -1, 0); }

BuildLogItem *BuildLog::addResult(const Bookmark &location, int flags, int start, int length)
{
  BuildLogItem *row = addResult(group_, location, flags, -1, 0);
  row->setMatch(start, length, QColor(0, 102, 204));
  return row;
}

BuildLogItem *BuildLog::addDiagnostic(int, BuildLogItem *parent, const Bookmark &location)
{
  Bookmark b = location;
  BuildLogItem *row = newRow(parent, b.title());
  if (parent && b.title().startsWith(QLatin1String("Info:")) && parent->message().startsWith(QLatin1String("Linking")))
    for (BuildLogItem *up = parent->parentItem(); up; up = up->parentItem())
      up->setExpanded(true);
  row->setFlags(row->flags() | BuildLogItem::WordWrap);
  b.setCategory(QStringLiteral("Build Results"));
  b.setPublished(QDateTime::currentDateTime());
  // The row says where, as the tool did: "main.c:7: message"; the tool tip
  // gives the whole path.
  QString shown = b.title();
  if (!b.location().isEmpty() && b.line() > 0) {
    const QString place = QFileInfo(b.location()).fileName() + QLatin1Char(':') + QString::number(b.line());
    if (!shown.startsWith(place))
      shown = place + QStringLiteral(": ") + shown;
    row->setToolTip(0, b.location() + QLatin1Char(':') + QString::number(b.line()) +
                         (b.column() > 0 ? QLatin1Char(':') + QString::number(b.column()) : QString()) +
                         QStringLiteral(": ") + b.title());
  }
  row->setMessage(shown);
  row->setBookmark(b);
  countInto(row, b.kind());
  if (!b.location().isEmpty() && b.kind() > 0 && b.line() > 0)
    tracker_->track(Path(b.location()), b.line());
  if (b.kind() > 0)
    appendResult(b, row);
  return row;
}

BuildLogItem *BuildLog::processOutput(int job, DiagnosticParser *parser, BuildLogItem *parent, const QString &line,
                                      bool isError)
{
  addPlainOutput(job, line);
  if (!parser || parser->isNoise(line))
    return nullptr;
  Bookmark b;
  if (parser->parse(line, b, isError) == 0)
    return nullptr;
  return addDiagnostic(job, parent, b);
}

BuildLogItem *BuildLog::processOutput(const QString &line, bool isError)
{
  return processOutput(0, parser_, group_, line, isError);
}

void BuildLog::terminated(BuildLogItem *row, bool failed)
{
  if (!row)
    return;
  // Several builders may stop one group; the one whose command failed
  // decides, whichever of them reports first.
  if (failed) {
    row->setFlags(row->flags() & ~BuildLogItem::TerminatedFlag);
    if (!row->isCompleted() || row->status() == QLatin1String("Terminated")) {
      row->markCompleted();
      row->setStatus(QStringLiteral("Failed"));
    }
  } else if (row->status() != QLatin1String("Failed")) {
    row->setTerminatedFlag();
    if (!row->isCompleted()) {
      row->markCompleted();
      row->setStatus(QStringLiteral("Terminated"));
    }
  }
  repaintNow(row);
}

void BuildLog::setGradient(BuildLogItem *row, const TolmLinearGradient &gradient)
{
  if (row)
    row->setGradient(gradient);
}

void BuildLog::setPixmap(BuildLogItem *row, const QPixmap &pixmap)
{
  if (row)
    row->setCustomPixmap(pixmap);
}

void BuildLog::copy()
{
  if (auto *row = dynamic_cast<BuildLogItem *>(list_->currentItem()))
    QApplication::clipboard()->setText(row->message());
}

TolmPopupMenu *BuildLog::makeContextMenu(QTreeWidgetItem *item)
{
  auto *menu = new TolmPopupMenu(this, QStringLiteral("build-log-popup"));
  if (item)
    menu->addAction(QIcon(QStringLiteral(":/icons/actions/EditCopy.png")), QStringLiteral("&Copy Line"), this,
                    &BuildLog::copy);
  menu->addAction(QStringLiteral("Copy &All"), this, &BuildLog::copyAll);
  QAction *clearEntry = menu->addAction(QStringLiteral("Clea&r"), this, &BuildLog::clear);
  clearEntry->setEnabled(!(buildingQuery && buildingQuery()));
  auto *row = dynamic_cast<BuildLogItem *>(item);
  const Bookmark bookmark = row ? row->bookmark() : Bookmark();
  if (row && !bookmark.location().isEmpty()) {
    menu->addSeparator();
    QString text = QStringLiteral("&Locate \"") + QFileInfo(bookmark.location()).fileName() + QLatin1Char('"');
    if (bookmark.line() >= 1)
      text += QStringLiteral(", line ") + QString::number(bookmark.line());
    menu->addAction(text)->setData(1);
  }
  if (theBuildLog == this) {
    bool separated = false;
    for (const char *name : {"BuildShowCommandLinesOn", "BuildShowBuildInformation", "BuildShowRawErrorOutput"})
      if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))) {
        if (!separated)
          menu->addSeparator();
        separated = true;
        menu->addAction(action);
      }
  }
  return menu;
}

void BuildLog::taskContextMenuRequested(QTreeWidgetItem *item, const QPoint &globalPosition, int)
{
  // The row under the pointer is the one Copy Line copies.
  if (item && list_->currentItem() != item)
    list_->setCurrentItem(item);
  TolmPopupMenu *menu = makeContextMenu(item);
  QAction *chosen = menu->exec(globalPosition);
  const bool locate = chosen && chosen->data().toInt() == 1;
  delete menu;
  if (locate)
    locateItem(dynamic_cast<BuildLogItem *>(item));
}

void BuildLog::copyAll()
{
  QStringList lines;
  std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
    if (auto *row = dynamic_cast<BuildLogItem *>(item))
      lines << repeatedChar(QLatin1Char(' '), 2 * depth) + row->message();
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    walk(list_->topLevelItem(i), 0);
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void BuildLog::showView(int view)
{
  view_ = view;
  setCurrentWidget(view == 1 ? static_cast<QWidget *>(text_) : list_);
}

void BuildLog::taskMouseButtonPressed(int button, QTreeWidgetItem *item, const QPoint &globalPosition, int column)
{
  if (button != 1 || column != 0 || !item)
    return;
  auto *row = dynamic_cast<BuildLogItem *>(item);
  if (!row || row->parentItem() || row->childCount() == 0)
    return;
  if (mapFromGlobal(globalPosition).x() <= 29)
    row->setExpanded(!row->isExpanded());
}

BuildLogItem *BuildLog::addMessage(int job, BuildLogItem *parent, const QString &text, int flags)
{
  if (text == QLatin1String("Idle")) {
    const QDateTime now = QDateTime::currentDateTime();
    for (BuildLogItem *r = parent; r; r = r->parentItem()) {
      r->updateTimes(now);
      if (r->updateActivity(now))
        repaintNow(r);
    }
    return parent;
  }
  addPlainOutput(job, text);
  BuildLogItem *row = newRow(parent, text);
  row->setFlags(flags);
  switch (flags & BuildLogItem::KindMask) {
  case 0: row->setPixmap(0, BuildLogIcons::pixmap((flags & BuildLogItem::Monospace) ? AltPlainMessage : PlainMessage)); break;
  case 1: row->setPixmap(0, QPixmap()); break;
  case 2: row->setPixmap(0, BuildLogIcons::pixmap(NoteIcon)); break;
  case 3: row->setPixmap(0, BuildLogIcons::pixmap(WarningIcon)); break;
  default: row->setPixmap(0, BuildLogIcons::pixmap(ErrorIcon)); break;
  }
  if (!(flags & BuildLogItem::NotCounted))
    countInto(parent, flags & BuildLogItem::KindMask);
  if (flags & BuildLogItem::CompletedAtOnce)
    row->markCompleted();
  if (flags & BuildLogItem::GreenBackground)
    row->setGradient(TolmLinearGradient(TolmLinearGradient::SolidGreen));
  else if (flags & BuildLogItem::RedBackground)
    row->setGradient(TolmLinearGradient(TolmLinearGradient::SolidRed));
  Bookmark b(QString(), -1, -1, text, flags & BuildLogItem::KindMask);
  b.setCategory(QStringLiteral("Build Results"));
  b.setPublished(QDateTime::currentDateTime());
  appendResult(b, row);
  makeVisible(row);
  repaintNow(row);
  return row;
}

BuildLogItem *BuildLog::addMessage(const QString &text, int flags) { return addMessage(0, group_, text, flags); }

BuildLogItem *BuildLog::addSuccess(const QString &text, int flags)
{
  BuildLogItem *row = addMessage(text, flags);
  if (row)
    row->markCompleted();
  return row;
}

BuildLogItem *BuildLog::addSuccess(const QString &text, int flags, const QDateTime &start, int steps)
{
  BuildLogItem *row = addMessage(text, flags);
  if (!row)
    return row;
  row->setStartTime(start);
  row->setTotalSteps(steps);
  row->setStepsDoneValue(steps);
  row->markCompleted();
  return row;
}

BuildLogItem *BuildLog::addNote(const QString &text, int flags)
{
  BuildLogItem *row = addMessage(text, flags | BuildLogItem::NoteKind);
  row->markCompleted();
  return row;
}

BuildLogItem *BuildLog::addWarning(const QString &text, int flags)
{
  BuildLogItem *row = addMessage(text, flags | BuildLogItem::WarningKind);
  row->markCompleted();
  return row;
}

BuildLogItem *BuildLog::addError(const QString &text, int flags)
{
  BuildLogItem *row = addMessage(text, flags | BuildLogItem::ErrorKind);
  row->markCompleted();
  return row;
}

BuildLogItem *BuildLog::addError(BuildLogItem *parent, const QString &text, int flags)
{
  BuildLogItem *row = addMessage(0, parent, text, flags | BuildLogItem::ErrorKind);
  row->markCompleted();
  return row;
}

void BuildLog::setStepCount(BuildLogItem *row, int total)
{
  if (!row || row->totalSteps() == total)
    return;
  row->setTotalSteps(total);
  row->refresh();
}

void BuildLog::stepDone(BuildLogItem *row)
{
  if (!row || row->stepsDone() >= row->totalSteps())
    return;
  row->setStepsDoneValue(row->stepsDone() + 1);
  row->updateTimes();
  if (row->stepsDone() % 2 == 0)
    repaintNow(row);
}

void BuildLog::setStepsDone(BuildLogItem *row, int count)
{
  if (!row || row->stepsDone() == count)
    return;
  row->setStepsDoneValue(count);
  row->updateTimes();
}

void BuildLog::revealCurrent()
{
  if (QTreeWidgetItem *row = list_->currentItem()) {
    list_->scrollToItem(row);
    row->setSelected(true);
  }
  text_->setContentsPos(0, 0);
}

int BuildLog::errorCount() const
{
  const QList<BuildLogItem *> rows = topLevelItems();
  return rows.isEmpty() ? 0 : rows.first()->errorCount();
}

int BuildLog::warningCount() const
{
  const QList<BuildLogItem *> rows = topLevelItems();
  return rows.isEmpty() ? 0 : rows.first()->warningCount();
}

int BuildLog::noteCount() const
{
  const QList<BuildLogItem *> rows = topLevelItems();
  return rows.isEmpty() ? 0 : rows.first()->noteCount();
}

bool BuildLog::firstResult(Bookmark &bookmark)
{
  cursor_ = 0;
  return nextResult(bookmark);
}

bool BuildLog::nextResult(Bookmark &bookmark)
{
  if (cursor_ >= results_.size())
    return false;
  bookmark = results_[cursor_++].bookmark;
  return true;
}

int BuildLog::findPreviousResult(int kind, int start) const
{
  for (;;) {
    for (int i = qMin(start, int(results_.size()) - 1); i >= 0; --i)
      if (results_[i].bookmark.kind() == kind && !results_[i].bookmark.title().isEmpty())
        return i;
    if (kind <= 0)
      return -1;
    --kind;
    start = int(results_.size()) - 1;
  }
}

int BuildLog::findNextResult(int kind, int start) const
{
  for (;;) {
    for (int i = qMax(0, start); i < results_.size(); ++i)
      if (results_[i].bookmark.kind() == kind && !results_[i].bookmark.title().isEmpty())
        return i;
    if (kind <= 0)
      return -1;
    --kind;
    start = 0;
  }
}

Bookmark BuildLog::trackedBookmark(int index) const
{
  Bookmark b = results_.value(index).bookmark;
  if (!b.location().isEmpty() && b.line() > 0)
    b.setLine(mapResultLine(Path(b.location()), b.line()));
  return b;
}

int BuildLog::mapResultLine(const Path &path, int line) const
{
  LineTracker *t = tracker_->tracker(path);
  if (!t)
    return -1;
  return t->mapLine(line);
}

bool BuildLog::textsAtLine(const Path &path, int line, QString &out) const
{
  out.clear();
  for (const Result &r : results_) {
    if (r.bookmark.location().isEmpty() || r.bookmark.location() != path.toString())
      continue;
    const int current = r.bookmark.line() >= 0 ? mapResultLine(path, r.bookmark.line()) : r.bookmark.line();
    if (current == line) {
      if (!out.isEmpty())
        out += QLatin1Char('\n');
      out += r.bookmark.title();
    }
  }
  return !out.isEmpty();
}

void BuildLog::locate(int index)
{
  currentResult_ = index;
  if (index < 0 || index >= results_.size())
    return;
  Bookmark b = results_[index].bookmark;
  if (BuildLogItem *row = results_[index].item) {
    for (BuildLogItem *up = row->parentItem(); up; up = up->parentItem())
      up->setExpanded(true);
    list_->setCurrentItem(row);
    list_->scrollToItem(row);
  }
  const int mapped = b.line() >= 1 ? mapResultLine(Path(b.location()), b.line()) : 0;
  if (mapped > 0) {
    b.setLine(mapped);
  } else {
    b.setLine(0);
    b.setColumn(-1);
  }
  emit locateBookmark(b);
}

void BuildLog::locateItem(BuildLogItem *row)
{
  if (!row || row->bookmark().location().isEmpty())
    return;
  for (int i = 0; i < results_.size(); ++i)
    if (results_[i].item == row)
      currentResult_ = i;
  Bookmark b = row->bookmark();
  if (b.line() > 0)
    b.setLine(mapResultLine(Path(b.location()), b.line()));
  emit locateBookmark(b);
}

bool BuildLog::locateNext()
{
  if (results_.isEmpty()) {
    locate(currentResult_);
    if (currentResult_ >= 0)
      return true;
  } else {
    const int next = currentResult_ + 1;
    if (cycleMode_) {
      if (next == results_.size()) {
        locate(-1);
      } else {
        locate(next);
        return true;
      }
    } else {
      const int kind = currentResult_ < 0 ? 5 : results_[currentResult_].bookmark.kind();
      const int target = findNextResult(kind, next);
      locate(target);
      if (target >= 0)
        return true;
    }
  }
  emit note(this == theBuildLog ? QStringLiteral("No more errors") : QStringLiteral("No more tags"));
  list_->setCurrentItem(nullptr);
  return false;
}

bool BuildLog::locatePrevious()
{
  int start = int(results_.size()) - 1;
  if (auto *row = dynamic_cast<BuildLogItem *>(list_->currentItem()))
    start = row->resultIndex();
  if (results_.isEmpty()) {
    locate(start);
    if (start >= 0)
      return true;
  } else {
    int target;
    if (cycleMode_)
      target = start < 0 ? int(results_.size()) - 1 : start - 1;
    else if (currentResult_ < 0)
      target = findPreviousResult(5, start);
    else
      target = findPreviousResult(results_[currentResult_].bookmark.kind(), start - 1);
    locate(target);
    if (target >= 0)
      return true;
  }
  emit note(this == theBuildLog ? QStringLiteral("No previous errors") : QStringLiteral("No previous tags"));
  list_->setCurrentItem(nullptr);
  return false;
}

void BuildLog::rewind()
{
  if (list_->topLevelItemCount() == 0)
    return;
  list_->setCurrentItem(list_->topLevelItem(0));
  list_->scrollToItem(list_->topLevelItem(0));
  currentResult_ = -1;
}

void BuildLog::taskDoubleClicked(QTreeWidgetItem *item) { locateItem(dynamic_cast<BuildLogItem *>(item)); }

void BuildLog::fileLinesChanged(const Path &path, int line, int delta) { tracker_->changed(path, line, delta); }

void BuildLog::resizeEvent(QResizeEvent *event)
{
  QStackedWidget::resizeEvent(event);
  if (QTreeWidgetItem *row = list_->currentItem())
    list_->scrollToItem(row);
}

QString BuildLog::commandLineText(const QString &program, const QStringList &arguments)
{
  auto quoted = [](const QString &w) { return w.contains(QLatin1Char(' ')) ? QLatin1Char('"') + w + QLatin1Char('"') : w; };
  QString text = quoted(QDir::toNativeSeparators(program));
  for (const QString &a : arguments)
    text += QLatin1Char(' ') + quoted(a);
  return text;
}

void BuildLog::beginPrinting(PrintDescription &description)
{
  printer_.setListView(list_);
  printer_.beginPrinting(description);
}

void BuildLog::setPageLayout(PrintDescription &description) { printer_.setPageLayout(description); }
int BuildLog::pageCount() { return printer_.pageCount(); }
void BuildLog::printPage(int page) { printer_.printPage(page); }
void BuildLog::endPrinting() { printer_.endPrinting(); }

bool BuildLog::textLineDoubleClicked(int line)
{
  if (line < 0 || line >= text_->lineCount())
    return false;
  const QString text = TextLogWidget::stripEscapes(text_->line(line));
  // A result whose file and line the text names: located as its row is, so
  // that edits since the build are followed.
  for (int i = 0; i < int(results_.size()); ++i) {
    const Bookmark &b = results_[i].bookmark;
    if (b.location().isEmpty() || b.line() <= 0)
      continue;
    const QString place = QFileInfo(b.location()).fileName() + QLatin1Char(':') + QString::number(b.line()) +
                          QLatin1Char(':');
    if (text.contains(place)) {
      locate(i);
      return true;
    }
  }
  if (parser_ && !parser_->isNoise(text)) {
    Bookmark b;
    if (parser_->parse(text, b, false) != 0 && !b.location().isEmpty()) {
      emit locateBookmark(b);
      return true;
    }
  }
  return false;
}
