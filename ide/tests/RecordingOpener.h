#pragma once

#include "Bookmark.h"
#include "LocationOpener.h"

#include <QList>

// Records the places the window asks to show.
class RecordingOpener : public LocationOpener
{
public:
  bool openLocation(const Bookmark &b) override
  {
    opened << b;
    return true;
  }
  QList<Bookmark> opened;
};
