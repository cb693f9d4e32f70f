#pragma once

#include <cstdint>

// CRC-32 with polynomial 0x04C11DB7, most significant bit first, initial value
// all ones and final complement (the parameter set known as CRC-32/BZIP2).
uint32_t crc32(const void *data, unsigned long length);
