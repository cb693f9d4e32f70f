#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

class QComboBox;

// The icons of the rating scale: an unrated mark, then one to five stars,
// drawn once in the size of a list row's icon.
QPixmap ratingIcon(int rating);

// One step of a scale: its icon (none for the importance scale) and text.
struct BookmarkScaleEntry
{
  QPixmap icon;
  QString text;
};

// "Unrated", "Lowest" ... "Highest", without icons.
const QList<BookmarkScaleEntry> &importanceScale();
// "Unrated", "1 Star", "2 Stars" ... "5 Stars", each with its icon.
const QList<BookmarkScaleEntry> &ratingScale();
// Appends every step of a scale to a combo box: mode 0 the icons only, 1
// the texts only, 2 both.
void fillComboBox(QComboBox *combo, const QList<BookmarkScaleEntry> &scale, int mode);
