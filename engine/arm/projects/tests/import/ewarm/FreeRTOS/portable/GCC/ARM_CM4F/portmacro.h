#ifndef PORTMACRO_H
#define PORTMACRO_H
#define portTICK_RATE 1000
int port_start(void);
#endif
