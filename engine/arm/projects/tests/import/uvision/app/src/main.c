/* The imported program: its definitions and include paths come from the
   foreign project's settings. */
#include "led.h"
#include "portmacro.h"
#if !defined(USE_HAL) || !defined(STM32F4)
#error the definitions of the project are missing
#endif
int main(void)
{
  led_toggle();
  return port_start() == portTICK_RATE && led_state() ? 0 : 1;
}
