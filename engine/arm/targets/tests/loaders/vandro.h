/* The library part every test loader links: the start and exit
 * breakpoints, the CRC and the start-up that runs a loader's parameter. */
#ifndef VANDRO_H
#define VANDRO_H

#include <stdint.h>

/* A loader built without the exit function ends by idling instead. */
#ifdef VANDRO_OMIT_EXIT
#define vandro_rpc_loader_exit loader_idle
#endif

/* The library part every loader links. */
uint32_t vandro_crc32(uint32_t address, uint32_t size, uint32_t crc);
/* Stops at the start breakpoint; returns the host's last status when the
 * host ends the server. */
int vandro_rpc_loader_start(void *bufferStart, void *bufferEnd, uint32_t flags);
void vandro_rpc_loader_exit(int status, const char *message) __attribute__((noreturn));
/* A breakpoint with the four registers as given (for broken starts). */
uint32_t vandro_rpc_breakpoint(uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3);

/* The loader's side of a start: its parameter decides how it starts. */
int loader_run(uint32_t r0, uint32_t r1);

/* Start parameter bits of the test loaders. */
#define LOADER_HOST_CACHE 0x1u
#define LOADER_SECTOR_ERASE 0x2u
#define LOADER_EXIT_MESSAGE 0x4u
/* Broken starts, in bits 4-7. */
#define LOADER_START_MASK 0xF0u
#define LOADER_EXIT_WITH_MESSAGE 0x10u
#define LOADER_EXIT_AT_ONCE 0x20u
#define LOADER_EXIT_WITH_CODE 0x30u
#define LOADER_BUFFER_7 0x40u
#define LOADER_BUFFER_8 0x50u
#define LOADER_UNKNOWN_TAG 0x60u
#define LOADER_NOT_VANDRO 0x70u

#endif
