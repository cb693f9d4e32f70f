/* A small Cortex-M3 program for the debug wire tests: it fills RAM with
   results worth comparing (a sieve, a Fibonacci table, a CRC over its
   initialised data) and then calls reached_end, where the tests stop it. */
extern unsigned int _data_start[], _data_end[], _data_load[], _bss_start[], _bss_end[], _stack_top[];

void reset_handler(void);

__attribute__((noinline)) void default_handler(void)
{
  for (;;)
    ;
}

__attribute__((section(".vectors"), used)) static void *const vectors[16] = {
    _stack_top, (void *)reset_handler, (void *)default_handler, (void *)default_handler, (void *)default_handler,
    (void *)default_handler, (void *)default_handler, 0, 0, 0, 0, (void *)default_handler, (void *)default_handler,
    0, (void *)default_handler, (void *)default_handler};

unsigned char message[40] = "the quick brown fox jumps over the dog";
unsigned int seed = 0x12345678u;

unsigned char sieve[1500];
unsigned int fibonacci[48];
unsigned int crc_table[256];
volatile unsigned int crc_of_message;
unsigned short halves[300];

__attribute__((noinline)) void reached_end(void)
{
  __asm__ volatile("nop");
}

static void compute(void)
{
  for (unsigned int i = 2; i < sizeof sieve; ++i)
    sieve[i] = 1;
  for (unsigned int i = 2; i * i < sizeof sieve; ++i)
    if (sieve[i])
      for (unsigned int j = i * i; j < sizeof sieve; j += i)
        sieve[j] = 0;
  fibonacci[0] = 0;
  fibonacci[1] = 1;
  for (int i = 2; i < 48; ++i)
    fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
  for (unsigned int n = 0; n < 256; ++n) {
    unsigned int c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
  }
  unsigned int crc = 0xFFFFFFFFu;
  for (unsigned int i = 0; i < sizeof message; ++i)
    crc = crc_table[(crc ^ message[i]) & 0xFF] ^ (crc >> 8);
  crc_of_message = crc ^ 0xFFFFFFFFu;
  for (unsigned int i = 0; i < 300; ++i) {
    seed = seed * 1103515245u + 12345u;
    halves[i] = (unsigned short)(seed >> 16);
  }
}

void reset_handler(void)
{
  unsigned int *from = _data_load;
  for (unsigned int *to = _data_start; to < _data_end;)
    *to++ = *from++;
  for (unsigned int *to = _bss_start; to < _bss_end;)
    *to++ = 0;
  compute();
  reached_end();
  for (;;)
    ;
}
