#pragma once

#include <QList>
#include <QString>

class ProjectElement;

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
