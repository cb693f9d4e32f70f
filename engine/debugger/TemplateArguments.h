#pragma once

#include <QStringList>

// The template arguments of the first template in a type name: the text
// between its first "<" and the matching ">", split at the commas of that
// depth, untrimmed.  No "<" gives an empty list; an unclosed "<" gives the
// pieces found before the end.
QStringList templateArguments(const QString &typeName);
