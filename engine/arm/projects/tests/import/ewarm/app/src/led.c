#include "led.h"
static int state;
void led_toggle(void) { state = !state; }
int led_state(void) { return state; }
