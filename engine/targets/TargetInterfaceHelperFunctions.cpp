#include "TargetInterfaceHelperFunctions.h"

TargetInterfaceHelperFunctions::TargetInterfaceHelperFunctions() = default;
TargetInterfaceHelperFunctions::~TargetInterfaceHelperFunctions() = default;

void TargetInterfaceHelperFunctions::operationC(int) {}
bool TargetInterfaceHelperFunctions::isCancelled() { return false; }
int TargetInterfaceHelperFunctions::operationA() { return 0; }
void TargetInterfaceHelperFunctions::operationB() {}

void TargetInterfaceHelperFunctions::log(const QString &text)
{
  message(text);
}

void TargetInterfaceHelperFunctions::status(const QString &) {}
void TargetInterfaceHelperFunctions::clearStatus() {}

LoadFileInterface *TargetInterfaceHelperFunctions::openElfFile(const QString &, int)
{
  return nullptr;
}

void TargetInterfaceHelperFunctions::releaseElfFile(LoadFileInterface *) {}
