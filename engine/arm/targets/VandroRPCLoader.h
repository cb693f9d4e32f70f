/* The conventions between the host and a remote-call flash loader built on
 * the VANDRO flash-driver library.  This header is plain C: the host's
 * loader memory interface and the loader programs both include it, so the
 * identification word and the register conventions have one definition.
 *
 * Start: the host sets r0 = VANDRO_RPC_HAS_PARAMETER when a parameter is
 * given, OR VANDRO_RPC_THUMB_ENTRY for a Thumb entry point, r1 = the
 * parameter, and runs the loader from its entry point.  The loader stops at
 * a breakpoint instruction with r3 = VANDRO_RPC_LOADER_ID and r2 = a tag in
 * bits 0-23 with flags above:
 *   VANDRO_RPC_TAG_SERVER: the server runs; r0 = first byte and r1 = last
 *     byte of the communication buffer, r13 the stack every remote call
 *     runs on, r14 the address the exit continues at (with r0 = the host's
 *     last status).
 *   VANDRO_RPC_TAG_EXIT: the loader ended; r0 = its status (1 success),
 *     r1 = the address of a zero-terminated message or 0.
 * Remote calls: a function of the loader called with r0-r3, its result in
 * r0; statuses are VANDRO_OK or one of the VANDRO_ERROR codes.
 */
#ifndef MORVALEN_VANDRORPCLOADER_H
#define MORVALEN_VANDRORPCLOADER_H

/* The word a loader leaves in r3 at each of its breakpoints ("VRPC"). */
#define VANDRO_RPC_LOADER_ID 0x56525043

/* r0 at the start. */
#define VANDRO_RPC_HAS_PARAMETER 0x00000001u
#define VANDRO_RPC_THUMB_ENTRY 0x80000000u

/* r2 at a breakpoint. */
#define VANDRO_RPC_TAG_MASK 0x00FFFFFFu
#define VANDRO_RPC_TAG_SERVER 0u
#define VANDRO_RPC_TAG_EXIT 1u
/* With VANDRO_RPC_TAG_SERVER: keep a host page cache of one buffer's size. */
#define VANDRO_RPC_FLAG_HOST_CACHE 0x80000000u
/* With VANDRO_RPC_TAG_SERVER: the host erases sector by sector. */
#define VANDRO_RPC_FLAG_SECTOR_ERASE 0x40000000u

/* Statuses. */
#define VANDRO_OK 1
#define VANDRO_ERROR_TIMEOUT (-1)
#define VANDRO_ERROR_LOCKED (-2)
#define VANDRO_ERROR_NOT_IMPLEMENTED (-3)
#define VANDRO_ERROR_NO_GEOMETRY_MEMORY (-4)
#define VANDRO_ERROR_NO_DRIVER (-5)
#define VANDRO_ERROR_CFI (-6)
#define VANDRO_ERROR_INVALID_RANGE (-7)
#define VANDRO_ERROR_INVALID_PARAMETER (-8)
#define VANDRO_ERROR_INVALID_WIDTH (-9)
#define VANDRO_ERROR_INVALID_DEVICE (-10)

/* The driver table of a loader that exports vandro_drivers (the address of
 * the first driver handle).  A handle is nine words: */
#define VANDRO_HANDLE_NEXT 0
#define VANDRO_HANDLE_FUNCTIONS 1
#define VANDRO_HANDLE_EXTENSIONS 2
#define VANDRO_HANDLE_START 3
#define VANDRO_HANDLE_SIZE 4
#define VANDRO_HANDLE_GEOMETRY 5
#define VANDRO_HANDLE_WORDS 9
/* The function table: write(handle, address, buffer, count),
 * fill(handle, address, value, count), erase(handle, address, size, out[2]),
 * lock(handle, address, size), unlock(handle, address, size), flush(handle). */
#define VANDRO_FUNCTION_WRITE 0
#define VANDRO_FUNCTION_FILL 1
#define VANDRO_FUNCTION_ERASE 2
#define VANDRO_FUNCTION_LOCK 3
#define VANDRO_FUNCTION_UNLOCK 4
#define VANDRO_FUNCTION_FLUSH 5
#define VANDRO_FUNCTION_WORDS 6
/* The extension table: range test(handle, address) -> non-zero when the
 * driver covers the address, read(handle, buffer, address, count). */
#define VANDRO_EXTENSION_RANGE_TEST 0
#define VANDRO_EXTENSION_READ 1
#define VANDRO_EXTENSION_WORDS 3
/* The geometry: (sector count, sector size) pairs ended by a size of 0. */
#define VANDRO_GEOMETRY_PAIRS 16
/* The most drivers a loader may list. */
#define VANDRO_MAX_DRIVERS 16

#endif
