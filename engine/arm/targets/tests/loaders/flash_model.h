/* A flash memory modelled in plain RAM of the simulated machine: sectors
 * that erase to 0xFF, programming that only clears bits, and a lock bit per
 * sector kept in a controller word outside the loader, so that the lock
 * state outlives one run of the loader. */
#ifndef FLASH_MODEL_H
#define FLASH_MODEL_H

#include <stdint.h>

/* Lock bits of the banks: word n for bank n, bit i locks sector i. */
#define FLASH_CONTROLLER ((volatile uint32_t *)0x40000000u)

struct flash_bank
{
  uint32_t start;
  uint32_t size;
  /* (sector count, sector size) pairs ended by a size of 0. */
  const uint32_t *geometry;
  /* The bank's controller word. */
  unsigned index;
};

/* The sector that holds the address: its number, start and size; -1 when
 * the bank does not hold the address. */
int flash_sector(const struct flash_bank *bank, uint32_t address, uint32_t *start, uint32_t *size);
int flash_contains(const struct flash_bank *bank, uint32_t address, uint32_t count);
/* Each answers a VANDRO status. */
int flash_erase(const struct flash_bank *bank, uint32_t address, uint32_t size, uint32_t *erasedStart,
                uint32_t *erasedSize);
int flash_write(const struct flash_bank *bank, uint32_t address, const uint8_t *data, uint32_t count);
int flash_fill(const struct flash_bank *bank, uint32_t address, uint8_t value, uint32_t count);
int flash_read(const struct flash_bank *bank, uint8_t *buffer, uint32_t address, uint32_t count);
int flash_lock(const struct flash_bank *bank, uint32_t address, uint32_t size, int on);

#endif
