#include "DwarfDebuggingInformationSubprogram.h"

DwarfDebuggingInformationSubprogram::~DwarfDebuggingInformationSubprogram() = default;
