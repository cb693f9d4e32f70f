#include "ADIv5FastDelayProperty.h"

#include <limits>

#include "ARMDState.h"
#include "ESClass.h"
#include "ESConversions.h"
#include "ESObject.h"

bool setADIv5FastDelayProperty(ARMDState *engine, ESContext *context, ESObject *function, int argc, ESValue *args)
{
  // Method 68: setDebugInterfaceProperty(name, value).
  if (!function || function->methodIndex != 68 || argc < 1)
    return false;
  if (toString(context, ESClass::argument(0, argc, args)) != QLatin1String("adiv5_fast_delay_cycles"))
    return false;
  const uint32_t cycles = toUint32(context, ESClass::argument(1, argc, args));
  ARMD_setPipelineIdleClocks(engine, int(std::min<uint32_t>(cycles, uint32_t(std::numeric_limits<int>::max()))));
  args[0] = ESValue();
  return true;
}
