/* A small program that fills the sections of the placement fixture. */
typedef void (*handler)(void);

int counter = 5;
int table[4] = {1, 2, 3, 4};
int zeroes[16];
const char message[] = "linked by the generated script";

void reset(void);
__attribute__((section(".vectors"))) const handler vectors[2] = {(handler)0x20002000, reset};
__attribute__((section(".checksum"))) const unsigned checksum[2] = {0x12345678, 0x9abcdef0};

void reset(void)
{
  for (int i = 0; i < 16; ++i)
    zeroes[i] = table[i & 3] + counter + message[i];
  for (;;)
    ;
}
