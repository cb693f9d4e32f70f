#include "DwarfDebuggingInformationVariable.h"

DwarfDebuggingInformationVariable::~DwarfDebuggingInformationVariable() = default;
