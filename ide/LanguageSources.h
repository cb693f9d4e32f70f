#pragma once
// What the index and the editors parse a solution's sources with: the
// project's options for a source, their macros expanded as a build expands
// them, then the source itself.

#include "ClangNavigator.h"

#include <QList>
#include <QString>
#include <QStringList>

class TolmWindow;

// The arguments of a file of the loaded solution; the file alone when the
// solution has no such file.
QStringList indexArgumentsOf(TolmWindow *window, const QString &path);
// The C and C++ sources of the active project with their arguments.
QList<ClangNavigator::ProjectSource> indexedSources(TolmWindow *window);
