/* CRC-32 (IEEE) by a 256-entry table over a 32 KB buffer. */
#include "table_common.h"

static uint32_t table[256];
static uint8_t buffer[32768];

int main(void)
{
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  for (uint32_t i = 0; i < sizeof buffer; ++i)
    buffer[i] = (uint8_t)(i ^ (i >> 8) ^ 0x5A);
  uint32_t sum = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    uint32_t crc = 0xFFFFFFFFu ^ (uint32_t)round;
    for (uint32_t i = 0; i < sizeof buffer; ++i)
      crc = table[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
    sum = mix(sum, ~crc);
  }
  finish(sum);
}
