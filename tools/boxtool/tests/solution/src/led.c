/*
 * Flips the LED_BIT bit of LED_PORT on each call, so two calls restore it.
 */
#include "board.h"

void led_toggle(void)
{
  /* XOR with 0x2000 writes the other bits back as read. */
  LED_PORT ^= LED_BIT;
}
