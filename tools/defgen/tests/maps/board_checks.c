/* Checks of the header made from board.xml with
   -fixdefs -regbaseoffs -bitband 0x40000000 -excludebitfield RES */
#include "dev.regs.h"

#define ADDRESS(reg) ((unsigned long)&(reg))

_Static_assert(ADDRESS(RCC_CR) == 0x40021000, "RCC_CR address");
_Static_assert(sizeof(RCC_CR) == 4, "RCC_CR is an unsigned long");
_Static_assert(ADDRESS(RCC_CONTROL) == 0x40021000, "alias of RCC_CR");
_Static_assert(ADDRESS(RCC_CFGR) == 0x40021004, "RCC_CFGR address");
_Static_assert(sizeof(RCC_CFGR) == sizeof(unsigned), "no size: plain unsigned");
_Static_assert(ADDRESS(RCC_CR) != ADDRESS(RCC_BYTE) && sizeof(RCC_BYTE) == 1, "a char register");
_Static_assert(ADDRESS(RCC_BYTE) == 0x4002100C, "RCC_BYTE address");
_Static_assert(sizeof(RCC_CR) == 4, "");

_Static_assert(RCC_CR_HSION_MASK == 0x8, "1-bit mask");
_Static_assert(RCC_CR_HSION == 0x8, "1-bit value");
_Static_assert(RCC_CR_HSION_BIT == 3, "bit number");
_Static_assert(RCC_CR_HSION_BITBAND_ADDRESS == 0x4242000C, "bit-band alias");
_Static_assert(ADDRESS(RCC_CR_HSION_BITBAND) == 0x4242000C, "bit-band access");
_Static_assert(RCC_CONTROL_HSION_MASK == RCC_CR_HSION_MASK && RCC_CONTROL_HSION_BIT == 3, "field alias");
_Static_assert(RCC_CR_DIV_MASK == 0x70, "3 bits at bit 4");
_Static_assert(RCC_CR_DIV_BIT == 4, "");
_Static_assert(RCC_CR_LOCK_MASK == 0x80000000, "bit 31 mask");
_Static_assert(RCC_CR_LOCK == 0x80000000, "bit 31 value");
_Static_assert(RCC_CR_LOCK_BITBAND_ADDRESS == 0x4242007C, "bit 31 alias");
_Static_assert(RCC_CR_CRES_MASK == 0xC00, "CRES is not excluded");
_Static_assert(RCC_CR__3V3_EN0_MASK == 0x2000, "fixed field name");
_Static_assert(RCC_CFGR_ALL_MASK == 0xFFFFFFFF, "a 32-bit field");
_Static_assert(ADDRESS(RCC_CR) == 0x40021000 && sizeof(RCC_CR) == 4, "");
#ifdef RCC_CR_1
#error "CR(1) is fixed to CR, a duplicate"
#endif

_Static_assert(RCC_BASE == 0x40021000, "group base");
_Static_assert(RCC_CR_OFFSET == 0x0 && RCC_CFGR_OFFSET == 0x4 && RCC_BYTE_OFFSET == 0xC, "offsets");
_Static_assert(RCC_CONTROL_OFFSET == RCC_CR_OFFSET, "alias offset");
_Static_assert(GPIOA_BASE == 0x40010800, "");
_Static_assert(ADDRESS(ODR) == 0x4001080C && ODR_OFFSET == 0xC, "first ODR only");
_Static_assert(ODR_ODR5 == 0x20 && ODR_ODR5_BITBAND_ADDRESS == 0x42210194, "");
_Static_assert(ODR_PIN_3_A_B_MASK == 0xC0, "fixed name");
_Static_assert(sizeof(SIZE3) == sizeof(unsigned), "size 3: plain unsigned");
_Static_assert(SRAMCTL_BASE == 0x60000000 && ADDRESS(STAT) == 0x60000004 && STAT_OFFSET == 4, "macros");
_Static_assert(USART1_IRQn == 37 && EXTI0_IRQn == 6, "vectors");

#ifdef RCC_CR_RESERVED_MASK
#error "RESERVED is excluded"
#endif
#ifdef RCC_CR_ZERO_MASK
#error "a field of size 0 gives nothing"
#endif
#ifdef HIDDEN
#error "program sections are not walked"
#endif
#ifdef ODR_ODR5_LOW
#error "enums give nothing"
#endif
#ifndef dev_h
#error "guard"
#endif

unsigned long readControl(void) { return RCC_CR | RCC_CONTROL; }
