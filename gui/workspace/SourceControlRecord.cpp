/*
 * Turns a source-control state and its flag bits into pictures, and a repository path into the
 * text shown for it. statusIcon picks one of a few ready-made badges by testing the flags in a
 * fixed order, while withOverlay lets SourceControl::overlay choose the mark and paints it as a
 * dot on a copy of the given icon. Both take mark colours from markColour, so a modified file has
 * the same colour in either picture.
 */
#include "SourceControlRecord.h"

#include "SourceCodeControlSystem.h"

#include <QPainter>
#include <QPainterPath>

namespace
{
QColor markColour(int mark)
{
  switch (mark) {
  case SourceControl::ConflictMark: return QColor(0xd0, 0x20, 0x20);
  case SourceControl::ModifiedMark: return QColor(0xe0, 0x8a, 0x00);
  case SourceControl::UpdateMark: return QColor(0x20, 0x70, 0xd0);
  // The green also serves NoOverlay, which statusIcon passes for its tick badge.
  default: return QColor(0x30, 0xa0, 0x40);
  }
}

// A round badge of a colour with a white sign in it.
QPixmap badge(const QColor &colour, QChar sign, int size)
{
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(colour.darker(140));
  p.setBrush(colour);
  // The half-pixel inset keeps the one-pixel outline inside the pixmap: at size 14 the circle runs
  // from 0.5 to 13.5.
  p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(size - 4);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(sign));
  return pixmap;
}
} // namespace

namespace SourceControlPictures
{
QPixmap statusIcon(int state, int flags)
{
  // The badges are painted on the first call, which therefore needs a running GUI application;
  // later calls hand out shared copies.
  static QPixmap unknown = badge(QColor(0x90, 0x90, 0x90), QLatin1Char('?'), 14);
  static QPixmap update = badge(markColour(SourceControl::UpdateMark), QChar(0x2193), 14);
  static QPixmap modified = badge(markColour(SourceControl::ModifiedMark), QChar(0x270E), 14);
  static QPixmap added = badge(QColor(0x20, 0x90, 0x90), QLatin1Char('+'), 14);
  static QPixmap removed = badge(QColor(0xa0, 0x40, 0x40), QChar(0x2212), 14);
  static QPixmap clean = badge(markColour(SourceControl::NoOverlay), QChar(0x2713), 14);
  if (state == SourceControl::Unknown)
    return unknown;
  if (state != SourceControl::Controlled)
    return QPixmap();
  // The order of the tests is the priority: a file that is both modified and outdated shows the
  // update arrow.
  if (flags & SourceControlFlags::UpdateAvailable)
    return update;
  if (flags & SourceControlFlags::Modified)
    return modified;
  // A file added or removed but not yet committed is not clean: it shows
  // the state its status text names.
  if (flags & SourceControlFlags::Added)
    return added;
  if (flags & SourceControlFlags::Removed)
    return removed;
  return clean;
}

QPixmap withOverlay(const QPixmap &icon, int state, int flags)
{
  const int mark = SourceControl::overlay(state, flags);
  if (mark == SourceControl::NoOverlay || icon.isNull())
    return icon;
  // Painting detaches this copy, so the caller's pixmap keeps its look.
  QPixmap result = icon;
  QPainter p(&result);
  p.setRenderHint(QPainter::Antialiasing);
  // The painter works in device-independent units, so the pixel size is divided by the ratio. An
  // icon 32 pixels wide at ratio 2 gives w 16 and d 8.8, and the dot spans 7.2 to 15.5.
  const qreal w = icon.width() / icon.devicePixelRatio(), h = icon.height() / icon.devicePixelRatio();
  const qreal d = qMax<qreal>(6, w * 0.55);
  const QRectF dot(w - d, h - d, d - 0.5, d - 0.5);
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(markColour(mark));
  p.drawEllipse(dot);
  return result;
}
} // namespace SourceControlPictures

// With "src" as sub-directory, "src/a.cpp" comes back unchanged and "lib/b.cpp" becomes
// "src/lib/b.cpp". The slash in the test keeps "src2/a.cpp" from passing as already prefixed.
QString displayRepositoryPath(const QString &subDirectory, const QString &repositoryPath)
{
  // Paths from the providers are relative to the repository root and hold
  // the sub-directory already.
  if (subDirectory.isEmpty() || repositoryPath.startsWith(subDirectory + QLatin1Char('/')))
    return repositoryPath;
  return subDirectory + QLatin1Char('/') + repositoryPath;
}
