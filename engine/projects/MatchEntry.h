#pragma once

#include <QString>

// One line of a type-to-narrow chooser: the text shown, where the search
// text was found in it, the keys of the entry and the name of its icon.
struct MatchEntry
{
  int matchStart = -1;
  int matchLength = 0;
  QString text;
  QString key;
  QString name;
  void *data = nullptr;
  QString note;
  QString icon;
  int index = -1;
  int flags = 0;
};
