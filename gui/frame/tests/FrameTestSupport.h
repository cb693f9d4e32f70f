#pragma once

#include "GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <ostream>
