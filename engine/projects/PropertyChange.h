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
};

// Where a looked-up value was found: the value, the name of the
// configuration child that held it and the node that holds that child
// (empty and null for the class default).
struct PropertyTraceEntry
{
  QString value;
  QString where;
  ProjectElement *node = nullptr;
};
typedef QList<PropertyTraceEntry> PropertyTrace;
