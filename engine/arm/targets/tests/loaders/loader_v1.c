/* A remote-call loader of the first kind: the library's API functions over
 * one flash bank of 128 KB at 0 (sixteen 4 KB sectors, then two of 32 KB).
 * Built with VANDRO_OMIT_FILL it lacks vandro_fill. */
#include "VandroRPCLoader.h"
#include "flash_model.h"
#include "vandro.h"

#define API __attribute__((used, noinline))

static const uint32_t geometry[] = {16, 0x1000, 2, 0x8000, 0, 0};
static const struct flash_bank bank = {0x00000000u, 0x20000u, geometry, 0};

/* How often the host asked for a flush. */
volatile uint32_t flush_count;

API int vandro_write(uint32_t address, const uint8_t *buffer, uint32_t count)
{
  return flash_write(&bank, address, buffer, count);
}

#ifndef VANDRO_OMIT_FILL
API int vandro_fill(uint32_t address, uint32_t value, uint32_t count)
{
  return flash_fill(&bank, address, (uint8_t)value, count);
}
#endif

API int vandro_read(uint8_t *buffer, uint32_t address, uint32_t count)
{
  return flash_read(&bank, buffer, address, count);
}

API int vandro_erase(uint32_t address, uint32_t size, uint32_t *erasedStart, uint32_t *erasedSize)
{
  return flash_erase(&bank, address, size, erasedStart, erasedSize);
}

API int vandro_erase_all(void)
{
  uint32_t start, size;
  return flash_erase(&bank, bank.start, bank.size, &start, &size);
}

API int vandro_lock(uint32_t address, uint32_t size)
{
  return flash_lock(&bank, address, size, 1);
}

API int vandro_lock_all(void)
{
  return flash_lock(&bank, bank.start, bank.size, 1);
}

API int vandro_unlock(uint32_t address, uint32_t size)
{
  return flash_lock(&bank, address, size, 0);
}

API int vandro_unlock_all(void)
{
  return flash_lock(&bank, bank.start, bank.size, 0);
}

API int vandro_flush(void)
{
  ++flush_count;
  return VANDRO_OK;
}

API uint32_t vandro_get_driver_sector_size(uint32_t address)
{
  uint32_t start, size;
  return flash_sector(&bank, address, &start, &size) < 0 ? 0 : size;
}
