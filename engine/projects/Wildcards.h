#pragma once

#include <QString>

// Shell wildcards as fnmatch(3) reads them without FNM_PATHNAME: "*" and
// "?" match any character, "/" included; "[...]" classes; "\" quotes.
// Case-sensitive.

// The pattern matches the whole text.
bool wildcardMatch(const QString &pattern, const QString &text);
// The pattern matches some part of the text.
bool wildcardSearch(const QString &pattern, const QString &text);
