/* A Cortex-M3 program of about 90 KB: its constant table reaches into the
 * 32 KB sectors of bank A. */
#include <stdint.h>

#define R1(n) ((uint32_t)(n) * 2654435761u ^ ((uint32_t)(n) >> 3))
#define R4(n) R1(n), R1((n) + 1), R1((n) + 2), R1((n) + 3)
#define R16(n) R4(n), R4((n) + 4), R4((n) + 8), R4((n) + 12)
#define R64(n) R16(n), R16((n) + 16), R16((n) + 32), R16((n) + 48)
#define R256(n) R64(n), R64((n) + 64), R64((n) + 128), R64((n) + 192)
#define R1024(n) R256(n), R256((n) + 256), R256((n) + 512), R256((n) + 768)
#define R4096(n) R1024(n), R1024((n) + 1024), R1024((n) + 2048), R1024((n) + 3072)

const uint32_t table[5 * 4096 + 7] = {R4096(0), R4096(4096), R4096(8192), R4096(12288), R4096(16384), 1, 2, 3, 4, 5,
                                      6, 7};
const char title[] = "Morvalen loader test program: odd length";
uint32_t counter = 0x600DF00Du;
__attribute__((section(".bank_b"), used)) const uint32_t bank_b_words[] = {R256(70000), 0xB0B0B0B0u};
__attribute__((section(".overlay"), used)) const uint8_t overlay_bytes[] = "bytes placed over the loader's RAM";

extern void reset_handler(void);
__attribute__((section(".vectors"), used)) const void *const vectors[] = {(const void *)0x20010000u,
                                                                          (const void *)reset_handler};

void reset_handler(void)
{
  uint32_t sum = 0;
  for (unsigned i = 0; i < sizeof table / sizeof table[0]; ++i)
    sum += table[i] ^ (uint32_t)title[i % sizeof title];
  counter += sum;
  for (;;)
    ;
}
