#pragma once

#include <QString>
#include <QStringList>

class ProjectElement;
class ProjectSystem;

// The property values of a loaded solution checked against the properties
// the project system knows: a name it does not know (a misspelling, say)
// and a value outside a property's enumeration are warnings, each naming
// the file, the line and the nearest known name or the valid values.
QStringList propertyWarnings(const ProjectSystem &system, const ProjectElement *solution, const QString &fileName);
