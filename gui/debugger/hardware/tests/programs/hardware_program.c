/* Sets up the first UART of the board (the APB UART block of the Cortex-M3
   board at 0x40004000) through its registers and fills a buffer with a
   pattern, then stops at the marked line for the registers and memory
   windows. */
#define UART0_CTRL (*(volatile unsigned int *)0x40004008u)
#define UART0_BAUDDIV (*(volatile unsigned int *)0x40004010u)

unsigned char pattern[96];
volatile unsigned int counter;

void svc_handler(void)
{
}

int main(void)
{
  for (unsigned int i = 0; i < sizeof pattern; ++i)
    pattern[i] = (unsigned char)(i * 7u + 3u);
  UART0_BAUDDIV = 0x1A0u;
  /* Transmitter and receiver on, no interrupts. */
  UART0_CTRL = 0x3u;
  counter = UART0_BAUDDIV + (unsigned int)pattern[5];
  for (;;)
    counter++; /* stop: configured */
  return 0;
}
