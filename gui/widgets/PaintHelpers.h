#pragma once
// Default fonts and a few small painting functions shared by the windows.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

class QObject;
class QPainter;
class QRect;
class TolmLinearGradient;

// The application font: "Segoe UI" in the given size, else "Application"
// at 10, "Sans" at 9 or "Sans Serif" at 9 points, whichever the font
// database lists first; the system's general font when none is installed.
QFont defaultFont(int pointSize);
// The same choice from a given list of installed families.
QFont defaultFontFrom(const QStringList &families, int pointSize);

// The first of "Consolas", "Monospace", "Courier New", "courier", "Courier"
// that matches exactly in that size and is drawn fixed pitch (its font
// engine says so and the printable ASCII characters advance alike); else
// "Courier", the system's fixed font or an installed fixed-pitch family as
// the font configuration resolves them, the first drawn fixed pitch.
QFont findFixedPitchFont(int pointSize);

// The fixed-pitch font shared by the data views.  Setting it gives the new
// font to every widget that follows it.
QFont &fixedPitchFont();
void setFixedPitchFont(const QFont &font);
// The widget takes the shared fixed-pitch font now and each time it is set.
void followFixedPitchFont(QWidget *widget);

// Gap a, the left picture, gap b, the right picture, gap c; only fully
// opaque pixels are copied.
QPixmap joinPixmaps(const QPixmap &left, const QPixmap &right, int a, int b, int c);

// The rectangle filled with the gradient, outlined in the frame colour and
// with the text centred in the text colour (each only when valid).
void drawGradientBox(QPainter &painter, const QRect &rect, const TolmLinearGradient &gradient,
                     const QColor &frame, const QColor &textColour, const QString &text);

// True when the candidate is the object itself or one of its parents.
bool isSameOrAncestor(const QObject *object, const QObject *candidate);

// A lighter copy: fully opaque pixels lightened by 150 %, the rest transparent.
QPixmap lightenedPixmap(const QPixmap &pixmap);

// The text shortened with "..." to fit maxWidth pixels.
QString elideText(const QString &text, const QFontMetrics &metrics, int maxWidth);
