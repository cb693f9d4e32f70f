// The "adiv5_fast_delay_cycles" debug-interface property of the probes
// whose drivers queue ADIv5 accesses (CMSIS-DAP, the FT2232 adapters): a
// target script's TargetInterface.setDebugInterfaceProperty with that name
// sets the Run-Test/Idle clocks after each queued access.
#ifndef MORVALEN_ADIV5FASTDELAYPROPERTY_H
#define MORVALEN_ADIV5FASTDELAYPROPERTY_H

class ESContext;
class ESObject;
class ESValue;
struct ARMDState;

// Handles the script call when it sets that property (the result is then
// undefined); false for every other method or name.
bool setADIv5FastDelayProperty(ARMDState *engine, ESContext *context, ESObject *function, int argc, ESValue *args);

#endif
