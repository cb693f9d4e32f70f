#ifndef LED_H
#define LED_H
void led_toggle(void);
int led_state(void);
#endif
