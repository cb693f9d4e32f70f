#pragma once

#include <QPixmap>

// The icons of the rating scale: an unrated mark, then one to five stars,
// drawn once in the size of a list row's icon.
QPixmap ratingIcon(int rating);
