#pragma once

#include <QString>

#include <utility>
#include <vector>

// The names and help texts of the methods of the script object "Debug"
// (ESContext::defineDebugObject), in the order of its table.
std::vector<std::pair<QString, QString>> debugMethodHelp();
