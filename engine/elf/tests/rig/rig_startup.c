/* Vector table and reset code of the reference programs: initialised data
   copied from flash, the rest zeroed, then rig_main; rig_done is where the
   run ends. */
extern unsigned int _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
extern int rig_main(void);

void rig_reset(void);

__attribute__((section(".vectors"), used)) static void *const rig_vectors[] = {_stack_top, (void *)rig_reset};

volatile int rig_result;

__attribute__((noinline)) void rig_done(int result)
{
  rig_result = result;
  for (;;)
    __asm__ volatile("" ::: "memory");
}

void rig_reset(void)
{
  unsigned int *from = _data_load;
  for (unsigned int *to = _data_start; to < _data_end;)
    *to++ = *from++;
  for (unsigned int *to = _bss_start; to < _bss_end;)
    *to++ = 0;
  rig_done(rig_main());
}
