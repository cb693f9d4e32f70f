/*
 * Decides which icon stands for a bookmark and supplies its picture. kindFor() runs an ordered
 * list of tests on the bookmark and the context key; icon() and cachedIcon() turn the resulting
 * kind into a palette swatch, a file type icon or a drawn picture from pixmap(). Drawn pictures
 * are made on first use and kept in a static table, while cachedIcon() keeps the chosen kind
 * inside the bookmark. The static state has no locking and holds pixmaps, so calls belong on the
 * GUI thread after the application object exists.
 */
#include "BookmarkIcons.h"

#include "FileTypes.h"
#include "PaletteStrip.h"
#include "ProductSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QUrl>

namespace BookmarkIcons {

namespace {

// Holds the one replaceable lookup, built on first use. It starts as an empty function, which
// fileTypeIcon() tests for.
std::function<QPixmap(const QString &)> &fileLookup()
{
  static std::function<QPixmap(const QString &)> lookup;
  return lookup;
}

QString hostOf(const char *address) { return QUrl(QString::fromLatin1(address)).host(); }

// Compares case-sensitively; one matching tail is enough.
bool endsWithAny(const QString &text, std::initializer_list<const char *> tails)
{
  for (const char *tail : tails)
    if (text.endsWith(QLatin1String(tail)))
      return true;
  return false;
}

// The name may stand anywhere in the title, but only behind one of the two lead-ins. A name
// without them does not match.
bool namesStaff(const QString &title)
{
  for (const QString &name : staffNames())
    if (title.contains(QStringLiteral(" - ") + name) || title.contains(QStringLiteral("- comment added by ") + name))
      return true;
  return false;
}

// The extension of the location's file name: everything after its first dot.
QString firstDotExtension(const QString &location)
{
  // Only a location with a file scheme is converted; a plain path is used as it is.
  // "archive.tar.gz" gives "tar.gz", while "notes." and "notes" both give an empty string.
  const QString name = QFileInfo(QUrl(location).isLocalFile() ? QUrl(location).toLocalFile() : location).fileName();
  const int dot = int(name.indexOf(QLatin1Char('.')));
  return dot >= 0 ? name.mid(dot + 1) : QString();
}

// --- pictures, 16 x 16, drawn once ---

QPixmap canvas() { QPixmap p(16, 16); p.fill(Qt::transparent); return p; }

// The half-pixel edges centre the one-pixel outline on whole pixels, which keeps it sharp under
// antialiasing. The other shapes here use the same trick.
void roundBadge(QPainter &p, const QColor &fill, const QColor &edge)
{
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

// Sets the size in pixels, not points, so the letter fits the 16-pixel canvas at any screen
// resolution. The default of 8 gives a 10-pixel font.
void centredText(QPainter &p, const QString &text, const QColor &colour, int pointSize = 8)
{
  QFont f = QApplication::font();
  f.setPixelSize(pointSize + 2);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

// A sheet with its top right corner cut off; the two extra lines draw the folded corner into the
// cut.
void page(QPainter &p, const QColor &fold = QColor(120, 130, 145))
{
  QPainterPath path;
  path.moveTo(3.5, 1.5);
  path.lineTo(10, 1.5);
  path.lineTo(13.5, 5);
  path.lineTo(13.5, 14.5);
  path.lineTo(3.5, 14.5);
  path.closeSubpath();
  p.setPen(QPen(fold, 1));
  p.setBrush(Qt::white);
  p.drawPath(path);
  p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
  p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
}

// Body and tail are united into one path, so no outline runs between them where they overlap.
void bubble(QPainter &p, const QColor &fill, const QColor &edge)
{
  QPainterPath path;
  path.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
  QPainterPath tail;
  tail.moveTo(4, 11);
  tail.lineTo(4, 14.5);
  tail.lineTo(8, 11);
  path = path.united(tail);
  p.setPen(QPen(edge, 1));
  p.setBrush(fill);
  p.drawPath(path);
}

void bulb(QPainter &p, const QColor &fill)
{
  p.setPen(QPen(fill.darker(150), 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(3.5, 1.5, 9, 9));
  p.setBrush(QColor(150, 150, 150));
  p.drawRect(QRectF(6, 11, 4, 3));
}

// An unpinned pin is the same drawing in grey, tilted by 45 degrees.
void pin(QPainter &p, bool pinned)
{
  p.setRenderHint(QPainter::Antialiasing);
  const QColor head = pinned ? QColor(214, 48, 49) : QColor(180, 180, 180);
  p.save();
  if (!pinned) {
    // Turns about the centre (8, 8): painter transforms apply to points in reverse order, so a
    // point is first moved to the origin, then rotated, then moved back. The restore() below
    // removes the tilt again for the caller.
    p.translate(8, 8);
    p.rotate(45);
    p.translate(-8, -8);
  }
  p.setPen(QPen(QColor(90, 90, 90), 1.2));
  p.drawLine(QPointF(8, 9), QPointF(8, 15));
  p.setPen(QPen(head.darker(140), 1));
  p.setBrush(head);
  p.drawEllipse(QRectF(4, 1.5, 8, 8));
  p.restore();
}

// Paints one kind on a fresh transparent canvas. It keeps nothing itself; pixmap() calls it once
// per kind and stores the result.
QPixmap draw(Kind kind)
{
  QPixmap pm = canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  switch (kind) {
  case Pinned:
  case PinnedCell:
    pin(p, true);
    break;
  case UnpinnedCell:
    pin(p, false);
    break;
  case Plain:
    page(p);
    break;
  case Search:
    p.setPen(QPen(QColor(60, 90, 140), 2));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
    break;
  case Note:
    roundBadge(p, QColor(66, 133, 214), QColor(40, 90, 160));
    centredText(p, QStringLiteral("i"), Qt::white);
    break;
  case Warning: {
    QPainterPath tri;
    tri.moveTo(8, 1.5);
    tri.lineTo(15, 14.5);
    tri.lineTo(1, 14.5);
    tri.closeSubpath();
    p.setPen(QPen(QColor(180, 130, 0), 1));
    p.setBrush(QColor(255, 200, 40));
    p.drawPath(tri);
    p.setPen(QColor(60, 40, 0));
    // Drawn in the painter's default font, unlike the letter in the note badge. The rectangle
    // starts 3 pixels down because the triangle is wider at its base.
    p.drawText(QRect(0, 3, 16, 12), Qt::AlignCenter, QStringLiteral("!"));
    break;
  }
  case Error:
    roundBadge(p, QColor(220, 50, 47), QColor(160, 30, 30));
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    break;
  case Staff:
    p.setPen(QPen(QColor(40, 100, 60), 1));
    p.setBrush(QColor(90, 170, 110));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6), 3, 3);
    break;
  case Comment:
    bubble(p, QColor(235, 240, 250), QColor(100, 120, 160));
    break;
  case ForumIdea:
    bulb(p, QColor(255, 214, 80));
    break;
  case CompletedIdea:
    bulb(p, QColor(170, 120, 220));
    p.setPen(QPen(QColor(40, 140, 40), 2));
    p.drawLine(QPointF(9, 9), QPointF(11, 12));
    p.drawLine(QPointF(11, 12), QPointF(15, 6));
    break;
  case DeclinedIdea:
    bulb(p, QColor(190, 190, 190));
    p.setPen(QPen(QColor(200, 40, 40), 2));
    p.drawLine(QPointF(10, 8), QPointF(15, 13));
    p.drawLine(QPointF(15, 8), QPointF(10, 13));
    break;
  case Package: {
    p.setPen(QPen(QColor(140, 95, 40), 1));
    p.setBrush(QColor(220, 170, 100));
    p.drawRect(QRectF(2.5, 5.5, 11, 9));
    p.setBrush(QColor(240, 200, 140));
    QPainterPath lid;
    lid.moveTo(2.5, 5.5);
    lid.lineTo(5, 2.5);
    lid.lineTo(11, 2.5);
    lid.lineTo(13.5, 5.5);
    lid.closeSubpath();
    p.drawPath(lid);
    p.drawLine(QPointF(8, 5.5), QPointF(8, 14.5));
    break;
  }
  case Video: {
    p.setPen(QPen(QColor(50, 50, 60), 1));
    p.setBrush(QColor(70, 70, 85));
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    QPainterPath play;
    play.moveTo(6.5, 5.5);
    play.lineTo(11, 8);
    play.lineTo(6.5, 10.5);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPath(play);
    break;
  }
  case Release: {
    roundBadge(p, QColor(52, 168, 83), QColor(30, 110, 50));
    QPainterPath arrow;
    arrow.moveTo(8, 3.5);
    arrow.lineTo(12, 8);
    arrow.lineTo(9.5, 8);
    arrow.lineTo(9.5, 12);
    arrow.lineTo(6.5, 12);
    arrow.lineTo(6.5, 8);
    arrow.lineTo(4, 8);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    break;
  }
  case Update: {
    roundBadge(p, QColor(66, 133, 214), QColor(40, 90, 160));
    QPainterPath arrow;
    arrow.moveTo(8, 12.5);
    arrow.lineTo(12, 8);
    arrow.lineTo(9.5, 8);
    arrow.lineTo(9.5, 4);
    arrow.lineTo(6.5, 4);
    arrow.lineTo(6.5, 8);
    arrow.lineTo(4, 8);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    break;
  }
  case NewsFeed:
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 130, 30));
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3.5, 10, 3, 3));
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, so 90 * 16 is a quarter circle, counterclockwise
    // from the right. The rectangles start left of the canvas, but the quarter drawn lies inside
    // it: this one runs from x = 9.5 at the right up to y = 5.
    p.drawArc(QRectF(-1.5, 5, 11, 11), 0, 90 * 16);
    p.drawArc(QRectF(-6, 0.5, 19, 19), 0, 90 * 16);
    break;
  case Link:
    p.setPen(QPen(QColor(50, 100, 180), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 5.5, 7, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(7.5, 5.5, 7, 5), 2.5, 2.5);
    break;
  case Time:
    roundBadge(p, Qt::white, QColor(110, 120, 135));
    p.setPen(QPen(QColor(70, 80, 95), 1.3));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    break;
  case Group:
    p.setPen(QPen(QColor(170, 130, 40), 1));
    p.setBrush(QColor(245, 205, 110));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.drawRect(QRectF(1.5, 3, 5, 2));
    break;
  case HighImportance:
    p.setPen(QPen(QColor(200, 40, 40), 2.2));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 10));
    p.drawPoint(QPointF(8, 13.5));
    break;
  case LowImportance: {
    QPainterPath down;
    down.moveTo(4, 6);
    down.lineTo(12, 6);
    down.lineTo(8, 12);
    down.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 110, 200));
    p.drawPath(down);
    break;
  }
  // Kinds without a drawing leave the canvas transparent; pixmap() turns those away before
  // calling.
  default:
    break;
  }
  // Painting ends explicitly, as the pixmap is returned while the painter still exists.
  p.end();
  return pm;
}

} // namespace

const QStringList &staffNames()
{
  static const QStringList names{QStringLiteral("Elin Harrow"), QStringLiteral("Tomas Reyl"),
                                 QStringLiteral("Mirel Okafor"), QStringLiteral("Dana Voss")};
  return names;
}

QString makerDomain()
{
  QString host = hostOf(MORVALEN_COMPANY_WEB_ADDRESS);
  if (host.startsWith(QLatin1String("www.")))
    host = host.mid(4);
  return host;
}

QString supportHost() { return QStringLiteral("support.") + makerDomain(); }
QString feedbackHost() { return QStringLiteral("feedback.") + makerDomain(); }
QString downloadHost() { return hostOf(MORVALEN_DOWNLOAD_ADDRESS); }

// The first matching test wins, so the order of the tests is the rule. It never answers None:
// whatever matches nothing else is a Link.
Kind kindFor(const Bookmark &b, int key)
{
  // Context 21 shows the pin state of a location, ahead of its colour, title and address.
  if (key == 21 && b.kind() == Bookmark::Location)
    return b.isPinned() ? Pinned : Plain;
  // For these kinds neither the colour nor the texts matter.
  switch (b.kind()) {
  case Bookmark::SearchEntry:
    return Search;
  case Bookmark::Note:
    return Note;
  case Bookmark::Warning:
    return Warning;
  case Bookmark::Error:
  case 5:
    return Error;
  default:
    break;
  }
  // A colour set on the bookmark beats everything read from its title or location.
  if (b.colour() != 0)
    return Swatch;
  const QString &title = b.title();
  const QString &location = b.location();
  // Must come before the comment test, since a title with "- comment added by" and a staff name
  // would satisfy both.
  if (namesStaff(title))
    return Staff;
  // The support and feedback hosts contain the maker's domain, so both have to be tested before
  // the Release rule, which would otherwise take their locations.
  if (title.contains(QLatin1String(" - comment added by")) || location.contains(supportHost()))
    return Comment;
  if (endsWithAny(title, {" [updated]", " [is now under review]"}))
    return ForumIdea;
  if (title.endsWith(QLatin1String(" [is now completed]")))
    return CompletedIdea;
  if (title.endsWith(QLatin1String(" [is now declined]")))
    return DeclinedIdea;
  if (endsWithAny(title, {" [is now planned]", " [is now started]"}) || location.contains(feedbackHost()))
    return ForumIdea;
  // Lower-casing makes these tests ignore case. The leading blank matters: "New Package" matches,
  // a title that starts with "Package" does not.
  const QString lower = title.toLower();
  if (lower.contains(QLatin1String(" package")) || lower.contains(QLatin1String(" library")))
    return Package;
  if (lower.contains(QLatin1String("screencast")) || lower.contains(QLatin1String(" video")))
    return Video;
  if ((title.contains(QLatin1String("Morvalen for ")) && title.contains(QLatin1String("Released"))) ||
      location.contains(makerDomain()) || location.contains(downloadHost()))
    return Release;
  // Looks at the end of the whole location and is case-sensitive, so an address with a query after
  // ".xml" is not taken as a feed.
  if (endsWithAny(location, {".rss", ".xml", ".atom"}))
    return NewsFeed;
  // FileType is answered only when an icon exists at this moment; a location with an unknown
  // extension becomes a Link.
  if (!firstDotExtension(location).isEmpty() && !fileTypeIcon(location).isNull())
    return FileType;
  return Link;
}

// Returns the kept picture of a kind, drawing it on the first request.
QPixmap pixmap(Kind kind)
{
  static QPixmap cache[KindCount];
  // The range check protects the array index. Swatch and FileType depend on the single bookmark,
  // so they cannot share a picture per kind.
  if (kind <= None || kind >= KindCount || kind == Swatch || kind == FileType)
    return QPixmap();
  if (cache[kind].isNull())
    cache[kind] = draw(kind);
  return cache[kind];
}

QPixmap icon(const Bookmark &b, int key)
{
  const Kind kind = kindFor(b, key);
  if (kind == Swatch) {
    // Only the low byte of the colour selects the swatch. The result may be null, which becomes an
    // empty pixmap.
    const QPixmap *swatch = paletteSwatchPixmap(b.colour() & 0xFF);
    return swatch ? *swatch : QPixmap();
  }
  if (kind == FileType)
    return fileTypeIcon(b.location());
  return pixmap(kind);
}

QPixmap cachedIcon(Bookmark &b, int key)
{
  // The two per-bookmark values the windows may cache: the context key and
  // the answer's kind, each stored one higher so that 0 means none.  Every
  // setter of the bookmark clears them.
  if (key == 21 && b.kind() == Bookmark::Location)
    return icon(b, key);
  // Holds one context at a time. For key 1 and a search entry (kind 3) the slots become 2 and 4; a
  // request with key 19 then finds 2 instead of 20 and computes the kind again.
  if (b.cachedValue(0) != key + 1 || b.cachedValue(1) == 0) {
    b.setCachedValue(0, key + 1);
    b.setCachedValue(1, int(kindFor(b, key)) + 1);
  }
  const Kind kind = Kind(b.cachedValue(1) - 1);
  // Only the kind is remembered. The swatch and the file icon are looked up on each call.
  if (kind == Swatch) {
    const QPixmap *swatch = paletteSwatchPixmap(b.colour() & 0xFF);
    return swatch ? *swatch : QPixmap();
  }
  if (kind == FileType)
    return fileTypeIcon(b.location());
  return pixmap(kind);
}

// Most keys give a fixed picture and ignore the entry. Keys 5 and 19 use the entry's own icon,
// taken through a copy because cachedIcon() writes into its argument.
QPixmap groupHeaderIcon(const Bookmark &entry, int groupKey)
{
  switch (groupKey) {
  case 2:
    return pixmap(HighImportance);
  case 3:
    return pixmap(Release);
  case 5:
  case 19: {
    Bookmark copy = entry;
    return cachedIcon(copy, groupKey);
  }
  case 7:
  case 8:
  case 12:
    return pixmap(Time);
  case 15:
    return QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16);
  default:
    return pixmap(Group);
  }
}

// Replaces the lookup for all later calls. Passing an empty function brings back the built-in
// fallback.
void setFileTypeIconLookup(std::function<QPixmap(const QString &)> lookup) { fileLookup() = std::move(lookup); }

// An installed lookup answers alone: when it returns an empty pixmap, the fallback below is not
// tried.
QPixmap fileTypeIcon(const QString &location)
{
  if (fileLookup())
    return fileLookup()(location);
  // Without the main window's registry: the file kinds the file dialogs know.
  const QString name = QFileInfo(location).fileName();
  // The last dot counts here, unlike in firstDotExtension(): "archive.tar.gz" is looked up as
  // "gz".
  const int dot = int(name.lastIndexOf(QLatin1Char('.')));
  if (dot < 0)
    return QPixmap();
  // Known extensions all get the same standard file icon. An unknown one gives an empty pixmap,
  // which makes kindFor() choose Link.
  const QString kind = FileFilters::instance().nameForExtension(name.mid(dot + 1).toLower());
  if (kind.isEmpty() || kind == QLatin1String("(Other Files)"))
    return QPixmap();
  return QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
}

} // namespace BookmarkIcons
