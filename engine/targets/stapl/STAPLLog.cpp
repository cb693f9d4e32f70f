#include "STAPLLog.h"

STAPLLog::~STAPLLog() = default;
