#include "flash_model.h"

#include "VandroRPCLoader.h"

int flash_sector(const struct flash_bank *bank, uint32_t address, uint32_t *start, uint32_t *size)
{
  if (address < bank->start || address - bank->start >= bank->size)
    return -1;
  uint32_t at = bank->start;
  int n = 0;
  for (const uint32_t *g = bank->geometry; g[1]; g += 2)
    for (uint32_t i = 0; i < g[0]; ++i, ++n, at += g[1])
      if (address - at < g[1]) {
        *start = at;
        *size = g[1];
        return n;
      }
  return -1;
}

int flash_contains(const struct flash_bank *bank, uint32_t address, uint32_t count)
{
  return address >= bank->start && address - bank->start < bank->size &&
         count <= bank->size - (address - bank->start);
}

/* VANDRO_OK, or the status of a range the bank cannot take. */
static int check(const struct flash_bank *bank, uint32_t address, uint32_t count)
{
  if (address < bank->start || address - bank->start >= bank->size)
    return VANDRO_ERROR_NO_DRIVER;
  return flash_contains(bank, address, count) ? VANDRO_OK : VANDRO_ERROR_INVALID_RANGE;
}

/* Calls visit(sector, start, size) for each sector that overlaps the range;
 * stops at a visit that answers non-zero and returns it. */
static int each_sector(const struct flash_bank *bank, uint32_t address, uint32_t count,
                       int (*visit)(const struct flash_bank *, int, uint32_t, uint32_t))
{
  uint32_t at = address;
  const uint32_t last = address + (count ? count - 1 : 0);
  for (;;) {
    uint32_t start, size;
    const int n = flash_sector(bank, at, &start, &size);
    if (n < 0)
      return 0;
    const int answer = visit(bank, n, start, size);
    if (answer)
      return answer;
    if (last - start < size)
      return 0;
    at = start + size;
  }
}

static int is_locked(const struct flash_bank *bank, int sector, uint32_t start, uint32_t size)
{
  (void)start;
  (void)size;
  return (FLASH_CONTROLLER[bank->index] >> sector) & 1;
}

static uint32_t erased_start, erased_size;

static int erase_sector(const struct flash_bank *bank, int sector, uint32_t start, uint32_t size)
{
  (void)bank;
  (void)sector;
  volatile uint32_t *p = (volatile uint32_t *)start;
  for (uint32_t i = 0; i < size / 4; ++i)
    p[i] = 0xFFFFFFFFu;
  if (!erased_size)
    erased_start = start;
  erased_size += size;
  return 0;
}

int flash_erase(const struct flash_bank *bank, uint32_t address, uint32_t size, uint32_t *erasedStart,
                uint32_t *erasedSize)
{
  const int status = check(bank, address, size ? size : 1);
  if (status != VANDRO_OK)
    return status;
  if (each_sector(bank, address, size, is_locked))
    return VANDRO_ERROR_LOCKED;
  erased_start = address;
  erased_size = 0;
  each_sector(bank, address, size, erase_sector);
  *erasedStart = erased_start;
  *erasedSize = erased_size;
  return VANDRO_OK;
}

/* Programs from data, or with the value where data is null: programming
 * can only clear bits. */
static int program(const struct flash_bank *bank, uint32_t address, const uint8_t *data, uint8_t value,
                   uint32_t count)
{
  const int status = check(bank, address, count);
  if (status != VANDRO_OK)
    return status;
  if (count && each_sector(bank, address, count, is_locked))
    return VANDRO_ERROR_LOCKED;
  volatile uint8_t *p = (volatile uint8_t *)address;
  for (uint32_t i = 0; i < count; ++i)
    p[i] &= data ? data[i] : value;
  return VANDRO_OK;
}

int flash_write(const struct flash_bank *bank, uint32_t address, const uint8_t *data, uint32_t count)
{
  return program(bank, address, data, 0xFF, count);
}

int flash_fill(const struct flash_bank *bank, uint32_t address, uint8_t value, uint32_t count)
{
  return program(bank, address, 0, value, count);
}

int flash_read(const struct flash_bank *bank, uint8_t *buffer, uint32_t address, uint32_t count)
{
  const int status = check(bank, address, count);
  if (status != VANDRO_OK)
    return status;
  const volatile uint8_t *p = (const volatile uint8_t *)address;
  for (uint32_t i = 0; i < count; ++i)
    buffer[i] = p[i];
  return VANDRO_OK;
}

static int lock_sector(const struct flash_bank *bank, int sector, uint32_t start, uint32_t size)
{
  (void)start;
  (void)size;
  FLASH_CONTROLLER[bank->index] |= 1u << sector;
  return 0;
}

static int unlock_sector(const struct flash_bank *bank, int sector, uint32_t start, uint32_t size)
{
  (void)start;
  (void)size;
  FLASH_CONTROLLER[bank->index] &= ~(1u << sector);
  return 0;
}

int flash_lock(const struct flash_bank *bank, uint32_t address, uint32_t size, int on)
{
  const int status = check(bank, address, size ? size : 1);
  if (status != VANDRO_OK)
    return status;
  each_sector(bank, address, size, on ? lock_sector : unlock_sector);
  return VANDRO_OK;
}
