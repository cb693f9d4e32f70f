#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class ProjectElement;
class PropertyClass;

// One logged edit of a property value: what the node held itself for the
// configuration before (null when nothing) and the modified flags of the
// node and of its configuration child before the edit, so that the edit
// can be taken back exactly.
struct PropertyChange
{
  ProjectElement *node = nullptr;
  const PropertyClass *property = nullptr;
  QString configuration;
  QDateTime time;
  QString oldValue;
  bool nodeModified = false;
  bool configurationModified = false;
  // Its place in the log: later changes have larger numbers.
  quint64 serial = 0;
};
