#pragma once

#include <QString>

// Shell wildcards as fnmatch(3) reads them without FNM_PATHNAME or
// FNM_PERIOD: "*" and "?" match any character, "/" and a leading "." too;
// "[...]" brackets with "!" or "^", ranges and [:class:]; "\" quotes the
// next character (a final "\" matches nothing); an unclosed "[" is an
// ordinary character.  Matching works on characters (code points), so
// non-ASCII names match as they do in a UTF-8 locale.  Case-sensitive.

// The pattern matches the whole text.
bool wildcardMatch(const QString &pattern, const QString &text);
// The pattern matches some part of the text.
bool wildcardSearch(const QString &pattern, const QString &text);
