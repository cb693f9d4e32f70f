/* Host services for programs run under the debugger: console output and
   input, host files, the clock, the command arguments and the exit status.
   Each request stops the processor at a breakpoint trap; the debugger serves
   it and lets the program continue. */
#ifndef DEBUGIO_H
#define DEBUGIO_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The trap: op is the request code (bit 7 set when 8-byte arguments are
   8-byte aligned), block the address of the parameter block.  Both names
   are the same function. */
void __do_debug_operation(int op, void *block);
void __do_debug_operation_bkpt(int op, void *block);

/* One request whose block holds the argument area's address; the reply. */
int debugio_request(int op, void *arguments);
/* One request whose block holds its only argument; the reply. */
int debugio_word(int op, int value);

/* The program's arguments from the host: pointers to the texts, a null
   pointer after the last, the texts behind them, all in buffer.  Returns
   the number of arguments. */
int debugio_arguments(void *buffer, int size);

/* Ends the program, reporting the status to the host. */
void debugio_exit(int status) __attribute__((noreturn));

int printf(const char *format, ...);
int vprintf(const char *format, va_list values);
int puts(const char *text);
int putchar(int c);
int scanf(const char *format, ...);
int vscanf(const char *format, va_list pointers);

#ifdef __cplusplus
}
#endif

#endif
