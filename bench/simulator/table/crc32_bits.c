/* CRC-32 (IEEE) bit by bit over a 4 KB buffer. */
#include "table_common.h"

static uint8_t buffer[4096];

int main(void)
{
  for (uint32_t i = 0; i < sizeof buffer; ++i)
    buffer[i] = (uint8_t)(i * 7 + (i >> 5));
  uint32_t sum = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    uint32_t crc = 0xFFFFFFFFu ^ (uint32_t)round;
    for (uint32_t i = 0; i < sizeof buffer; ++i) {
      crc ^= buffer[i];
      for (int k = 0; k < 8; ++k)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    sum = mix(sum, ~crc);
  }
  finish(sum);
}
