#pragma once

#include <QString>
#include <QStringList>

class TolmWindow;

// Opens the solution in the window and does a user's everyday work with
// it; returns what happened, a line each.
QStringList runEnvironmentWorkload(TolmWindow *window, const QString &solution);
