#pragma once
// One QApplication for the script window tests, and where their pictures go.

#include "GuiTestSupport.h"

inline QApplication *scriptTestApplication() { return testApplication(); }
inline QString scriptScreensDirectory() { return screensDirectory(); }
