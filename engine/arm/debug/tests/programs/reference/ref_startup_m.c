/* Cortex-M3 vector table and reset code: the stack at the top of RAM,
   the registers zeroed (their reset values are unknown), exception frames
   8-byte aligned, initialised data copied from flash, the rest zeroed. */
extern unsigned int _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
extern int main(void);
extern void svc_handler(void);

void reset_handler(void);

__attribute__((noinline)) void default_handler(void)
{
  for (;;)
    ;
}

__attribute__((section(".vectors"), used)) static void *const vectors[16] = {
    _stack_top, (void *)reset_handler, (void *)default_handler, (void *)default_handler, (void *)default_handler,
    (void *)default_handler, (void *)default_handler, 0, 0, 0, 0, (void *)svc_handler, (void *)default_handler, 0,
    (void *)default_handler, (void *)default_handler};

void start_c(void);

__attribute__((naked)) void reset_handler(void)
{
  __asm__ volatile("movs r0, #0\n"
                   "mov r1, r0\n mov r2, r0\n mov r3, r0\n mov r4, r0\n mov r5, r0\n mov r6, r0\n"
                   "mov r7, r0\n mov r8, r0\n mov r9, r0\n mov r10, r0\n mov r11, r0\n mov r12, r0\n"
                   "mov lr, r0\n"
                   "b start_c\n");
}

void start_c(void)
{
  *(volatile unsigned int *)0xE000ED14u |= 0x200u;
  unsigned int *from = _data_load;
  for (unsigned int *to = _data_start; to < _data_end;)
    *to++ = *from++;
  for (unsigned int *to = _bss_start; to < _bss_end;)
    *to++ = 0;
  main();
}
