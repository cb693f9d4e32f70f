#pragma once

#include <QString>
#include <QStringList>

// The text form of string-list values: every item gets "\" before each ";"
// and each "\" it holds, and the items are joined with ";".
QString joinStringList(const QStringList &items);
// Reads the text form back: "\" takes the next character literally (a
// final "\" stays), ";" ends an item.  Empty items are dropped unless
// allowed.
QStringList splitPropertyStringList(const QString &text, bool allowEmpty);
