/* Start-up, breakpoints and CRC of the test loaders. */
#include "vandro.h"

#include "VandroRPCLoader.h"

#define TEXT(x) #x
#define VALUE(x) TEXT(x)

extern uint32_t __bss_start__[], __bss_end__[];

/* The communication buffer: one page of the host's cache. */
static uint8_t buffer[4096] __attribute__((aligned(4096)));
static uint32_t crc_table[256];

__attribute__((naked, section(".text.start"))) void _start(void)
{
  /* r0 and r1 hold the host's start words. */
  __asm volatile("ldr r2, =__stack_top__\n"
                 "mov sp, r2\n"
                 "b loader_main\n");
}

__attribute__((naked)) int vandro_rpc_loader_start(void *bufferStart, void *bufferEnd, uint32_t flags)
{
  (void)bufferStart;
  (void)bufferEnd;
  (void)flags;
  /* Stops with r14 the caller's return address: the host's exit resumes
   * there with r0 = its last status. */
  __asm volatile("ldr r3, =" VALUE(VANDRO_RPC_LOADER_ID) "\n"
                 "bkpt #0\n"
                 "bx lr\n");
}

__attribute__((naked)) void vandro_rpc_loader_exit(int status, const char *message)
{
  (void)status;
  (void)message;
  __asm volatile("movs r2, #" VALUE(VANDRO_RPC_TAG_EXIT) "\n"
                 "ldr r3, =" VALUE(VANDRO_RPC_LOADER_ID) "\n"
                 "bkpt #1\n"
                 "1: b 1b\n");
}

__attribute__((naked)) uint32_t vandro_rpc_breakpoint(uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3)
{
  (void)r0;
  (void)r1;
  (void)r2;
  (void)r3;
  __asm volatile("bkpt #2\n"
                 "bx lr\n");
}

#ifndef VANDRO_OMIT_CRC
/* CRC-32 register, polynomial 0x04C11DB7 most significant bit first, not
 * complemented: the host complements it. */
uint32_t vandro_crc32(uint32_t address, uint32_t size, uint32_t crc)
{
  const volatile uint8_t *p = (const volatile uint8_t *)address;
  while (size--)
    crc = (crc << 8) ^ crc_table[((crc >> 24) ^ *p++) & 0xFF];
  return crc;
}
#endif

int loader_run(uint32_t r0, uint32_t r1)
{
  const uint32_t parameter = (r0 & VANDRO_RPC_HAS_PARAMETER) ? r1 : 0;
  uint32_t flags = VANDRO_RPC_TAG_SERVER;
  uint8_t *end = buffer + sizeof buffer - 1;
  if (parameter & LOADER_HOST_CACHE)
    flags |= VANDRO_RPC_FLAG_HOST_CACHE;
  if (parameter & LOADER_SECTOR_ERASE)
    flags |= VANDRO_RPC_FLAG_SECTOR_ERASE;
  switch (parameter & LOADER_START_MASK) {
  case LOADER_EXIT_WITH_MESSAGE:
    vandro_rpc_loader_exit(0, "Flash controller not responding (Prüfsumme ungültig, 温度)");
  case LOADER_EXIT_AT_ONCE:
    vandro_rpc_loader_exit(VANDRO_OK, 0);
  case LOADER_EXIT_WITH_CODE:
    vandro_rpc_loader_exit(VANDRO_ERROR_CFI, 0);
  case LOADER_BUFFER_7:
    end = buffer + 7;
    break;
  case LOADER_BUFFER_8:
    end = buffer + 8;
    break;
  case LOADER_UNKNOWN_TAG:
    vandro_rpc_breakpoint((uint32_t)buffer, (uint32_t)end, 7, VANDRO_RPC_LOADER_ID);
    for (;;)
      ;
  case LOADER_NOT_VANDRO:
    vandro_rpc_breakpoint((uint32_t)buffer, (uint32_t)end, VANDRO_RPC_TAG_SERVER, 0x12345678u);
    for (;;)
      ;
  default:
    break;
  }
  const int status = vandro_rpc_loader_start(buffer, end, flags);
  if (parameter & LOADER_EXIT_MESSAGE)
    vandro_rpc_loader_exit(0, "flash left in an unknown state");
  vandro_rpc_loader_exit(status, 0);
}

void loader_main(uint32_t r0, uint32_t r1) __attribute__((noreturn, used));
void loader_main(uint32_t r0, uint32_t r1)
{
  for (uint32_t *p = __bss_start__; p < __bss_end__; ++p)
    *p = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    for (int bit = 0; bit < 8; ++bit)
      c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    crc_table[i] = c;
  }
  loader_run(r0, r1);
  for (;;)
    ;
}
