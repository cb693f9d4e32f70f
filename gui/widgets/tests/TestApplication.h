#pragma once
// One QApplication for every test of the widget library.

#include "GuiTestSupport.h"
