#pragma once

#include <functional>
#include <string>

// The text of the HException that f throws, or "(no exception)".
std::string exceptionText(const std::function<void()> &f);
