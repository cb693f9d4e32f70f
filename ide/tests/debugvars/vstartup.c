/* Cortex-M3 start-up of the variables programs (C and C++): the vector table, data
   copied from flash, the rest of RAM zeroed, then main. */
extern unsigned int _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
extern int main(void);

void reset_handler(void);

__attribute__((noinline)) void default_handler(void)
{
  for (;;)
    ;
}

__attribute__((section(".vectors"), used)) static void *const vectors[16] = {
  _stack_top,        (void *)reset_handler,   (void *)default_handler, (void *)default_handler,
  (void *)default_handler, (void *)default_handler, (void *)default_handler, 0, 0, 0, 0,
  (void *)default_handler, (void *)default_handler, 0, (void *)default_handler, (void *)default_handler};

void reset_handler(void)
{
  unsigned int *from = _data_load;
  for (unsigned int *to = _data_start; to < _data_end;)
    *to++ = *from++;
  for (unsigned int *to = _bss_start; to < _bss_end;)
    *to++ = 0;
  main();
  for (;;)
    ;
}
