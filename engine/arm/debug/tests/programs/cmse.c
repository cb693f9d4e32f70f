/* A v8-M Mainline program with the security extension: Secure code calls a
   Secure entry function through its secure gateway veneer, and a
   Non-secure function through a non-secure call, which returns with the
   secure function return value. */
#include <arm_cmse.h>

extern unsigned int _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];
void reset_handler(void);
int main(void);

__attribute__((noinline)) void default_handler(void)
{
  for (;;)
    ;
}

__attribute__((section(".vectors"), used)) static void *const vectors[16] = {
    _stack_top, (void *)reset_handler, (void *)default_handler, (void *)default_handler, (void *)default_handler,
    (void *)default_handler, (void *)default_handler, 0, 0, 0, 0, (void *)default_handler, (void *)default_handler, 0,
    (void *)default_handler, (void *)default_handler};

volatile int result;

/* Secure code's own calls of entry_add go to its body; a call from the
   Non-secure side goes through the veneer, the first one of the secure
   gateway section. */
extern char sgstubs_start[];
int (*volatile entry_pointer)(int);

/* Non-secure code that needs no stack. */
__attribute__((noinline)) int ns_double(int x)
{
  return x * 2; /* ns: body */
}

typedef int __attribute__((cmse_nonsecure_call)) ns_function(int);
ns_function *volatile ns_pointer;

int main(void)
{
  ns_pointer = (ns_function *)((unsigned int)ns_double & ~1u);
  int r = ns_pointer(3); /* call: ns */
  entry_pointer = (int (*)(int))((unsigned int)sgstubs_start | 1u);
  r += entry_pointer(r); /* call: entry */
  result = r; /* after: entry */
  for (;;)
    ;
}

void reset_handler(void)
{
  /* The non-secure call's library code saves the floating-point state
     (VLSTM): CP10 and CP11 are enabled first. */
  *(volatile unsigned int *)0xE000ED88u |= 0xFu << 20;
  unsigned int *from = _data_load;
  for (unsigned int *to = _data_start; to < _data_end;)
    *to++ = *from++;
  for (unsigned int *to = _bss_start; to < _bss_end;)
    *to++ = 0;
  main();
}
