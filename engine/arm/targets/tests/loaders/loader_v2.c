/* A remote-call loader of the second kind: a table of two flash drivers
 * that the host calls directly.  Bank A, 128 KB at 0 (sixteen 4 KB sectors,
 * then two of 32 KB), is found by its range; bank B, 32 KB at 0x00100000
 * (eight 4 KB sectors), answers a range test and reads through the loader. */
#include "VandroRPCLoader.h"
#include "flash_model.h"
#include "vandro.h"

struct vandro_handle
{
  const struct vandro_handle *next;
  const void *const *functions;
  const void *const *extensions;
  uint32_t start;
  uint32_t size;
  const uint32_t *geometry;
  /* The bank's number here; the host does not read these. */
  uint32_t spare[3];
};

static const uint32_t geometry_a[] = {16, 0x1000, 2, 0x8000, 0, 0};
static const uint32_t geometry_b[] = {8, 0x1000, 0, 0};
static const struct flash_bank banks[] = {
  {0x00000000u, 0x20000u, geometry_a, 0},
  {0x00100000u, 0x8000u, geometry_b, 1},
};

volatile uint32_t flush_count;

static const struct flash_bank *bank_of(const struct vandro_handle *handle)
{
  return &banks[handle->spare[0]];
}

static int driver_write(const struct vandro_handle *h, uint32_t address, const uint8_t *buffer, uint32_t count)
{
  return flash_write(bank_of(h), address, buffer, count);
}

static int driver_fill(const struct vandro_handle *h, uint32_t address, uint32_t value, uint32_t count)
{
  return flash_fill(bank_of(h), address, (uint8_t)value, count);
}

static int driver_erase(const struct vandro_handle *h, uint32_t address, uint32_t size, uint32_t *out)
{
  return flash_erase(bank_of(h), address, size, &out[0], &out[1]);
}

static int driver_lock(const struct vandro_handle *h, uint32_t address, uint32_t size)
{
  return flash_lock(bank_of(h), address, size, 1);
}

static int driver_unlock(const struct vandro_handle *h, uint32_t address, uint32_t size)
{
  return flash_lock(bank_of(h), address, size, 0);
}

static int driver_flush(const struct vandro_handle *h)
{
  (void)h;
  ++flush_count;
  return VANDRO_OK;
}

static int driver_covers(const struct vandro_handle *h, uint32_t address)
{
  return address >= h->start && address - h->start < h->size;
}

static int driver_read(const struct vandro_handle *h, uint8_t *buffer, uint32_t address, uint32_t count)
{
  return flash_read(bank_of(h), buffer, address, count);
}

static const void *const functions_a[VANDRO_FUNCTION_WORDS] = {
  (const void *)driver_write, (const void *)driver_fill,   (const void *)driver_erase,
  (const void *)driver_lock,  (const void *)driver_unlock, 0,
};
static const void *const functions_b[VANDRO_FUNCTION_WORDS] = {
  (const void *)driver_write, (const void *)driver_fill,   (const void *)driver_erase,
  (const void *)driver_lock,  (const void *)driver_unlock, (const void *)driver_flush,
};
static const void *const extensions_b[VANDRO_EXTENSION_WORDS] = {
  (const void *)driver_covers,
  (const void *)driver_read,
  0,
};

static const struct vandro_handle handle_b = {0, functions_b, extensions_b, 0x00100000u, 0x8000u, geometry_b, {1}};
static const struct vandro_handle handle_a = {&handle_b, functions_a, 0, 0x00000000u, 0x20000u, geometry_a, {0}};

/* The first driver handle. */
__attribute__((used)) const struct vandro_handle *const vandro_drivers = &handle_a;
