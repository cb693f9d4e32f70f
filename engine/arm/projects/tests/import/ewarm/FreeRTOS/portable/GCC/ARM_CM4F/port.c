#include "portmacro.h"
int port_start(void) { return portTICK_RATE; }
