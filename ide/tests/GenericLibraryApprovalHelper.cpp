// The target helpers of the generic library approval test, kept apart from
// the IDE test support (both print Qt strings for the test framework).
#include "TargetTestSupport.h"

#include <memory>

std::unique_ptr<TargetInterfaceHelperFunctions> makeRecordingTargetHelper()
{
  return std::make_unique<ttest::RecordingHelper>();
}
