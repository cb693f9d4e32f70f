/* Requests by memory poll: the operation goes into the control word, the
   parameter block's word into the comm word, and the program spins until
   the debugger, polling the word while the program runs, has served the
   request and cleared it.  Without a debugger (the enable flag clear) a
   request does nothing.  Linked in place of the library's trap. */
#include <stdint.h>

volatile uint32_t dbgCntrlWord_mempoll;
volatile uint32_t dbgCommWord;
volatile int __dbgEnabled;

void __do_debug_operation_mempoll(int op, void *block)
{
  if (!__dbgEnabled)
    return;
  volatile uint32_t *word = block;
  dbgCommWord = *word;
  dbgCntrlWord_mempoll = (uint32_t)op;
  while (dbgCntrlWord_mempoll)
    ;
  *word = dbgCommWord;
}

void __do_debug_operation(int op, void *block) __attribute__((alias("__do_debug_operation_mempoll")));
