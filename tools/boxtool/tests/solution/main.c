/*
 * Calls led_toggle endlessly with no delay between calls, so main never returns.
 */
#include "board.h"

void led_toggle(void);

int main(void)
{
  for (;;)
    led_toggle();
}
