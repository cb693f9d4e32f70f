/* Where the MVT200 device file puts its registers, worked out by hand from
   the file by the rules of the format: a peripheral's base address, plus
   each enclosing cluster's addressOffset and its element's share of the
   array (index times dimIncrement), plus the register's addressOffset. */
#include "mvt-200.h"

#define ADDRESS(r) ((unsigned long)&(r))
#define AT(r, a) _Static_assert(ADDRESS(r) == (a##UL), #r)
#define SIZE(r, n) _Static_assert(sizeof(r) == (n), #r " size")

/* One cluster in the peripheral: its offset 0x500 applies. */
AT(VREQCTRL_VREQH_VREQHREADY, 0x41004000 + 0x500 + 0x008);
AT(VREQCTRL_VREQH_EN, 0x41004000 + 0x500 + 0x00C);

/* Two alternate views at the same place, each register its own name. */
AT(TC0_COUNT8_CTRLA, 0x42001400);
AT(TC0_COUNT16_CTRLA, 0x42001400);
AT(TC0_COUNT8_COUNT, 0x42001414);
AT(TC0_COUNT16_COUNT, 0x42001414);
SIZE(TC0_COUNT8_COUNT, 1);
SIZE(TC0_COUNT16_COUNT, 2);
_Static_assert(TC0_COUNT8_BASE == 0x42001400UL, "TC0 (COUNT8) base");
_Static_assert(TC0_COUNT16_BASE == 0x42001400UL, "TC0 (COUNT16) base");

/* Nested clusters in an array of two, 0x40 apart; the inner one gives its
   registers 64 bits. */
AT(DMAC_CTRL, 0x41006000);
SIZE(DMAC_CTRL, 2);
AT(DMAC_CH0_CFG, 0x41006000 + 0x100);
AT(DMAC_CH1_CFG, 0x41006000 + 0x100 + 0x40);
AT(DMAC_CH0_DESC_SRC, 0x41006000 + 0x100 + 0x10);
AT(DMAC_CH0_DESC_DST, 0x41006000 + 0x100 + 0x10 + 0x8);
AT(DMAC_CH1_DESC_SRC, 0x41006000 + 0x100 + 0x40 + 0x10);
AT(DMAC_CH1_DESC_DST, 0x41006000 + 0x100 + 0x40 + 0x10 + 0x8);
SIZE(DMAC_CH0_DESC_SRC, 8);
SIZE(DMAC_CH1_DESC_DST, 8);
AT(DMAC_EVSYS_USER, 0x41006000 + 0x300 + 0x4);
AT(DMAC_SPARE_USER, 0x41006000 + 0x380 + 0x4); /* derived from EVSYS */
SIZE(DMAC_SPARE_USER, 1);

/* An array of two peripherals, 0x400 apart. */
AT(SERCOM0_DATA, 0x42000800 + 0x28);
AT(SERCOM0_STATUS, 0x42000800 + 0x1A);
AT(SERCOM1_DATA, 0x42000800 + 0x400 + 0x28);
AT(SERCOM1_STATUS, 0x42000800 + 0x400 + 0x1A);
SIZE(SERCOM1_STATUS, 2);
_Static_assert(SERCOM1_BASE == 0x42000C00UL, "SERCOM[1] base");

/* Derived registers and peripherals, each chain followed to its end. */
AT(PORTA_DIR, 0x41008000);
AT(PORTA_OUT, 0x41008010);
AT(PORTA_IN, 0x41008020);
AT(PORTA_CFG_Input, 0x41008030);
AT(PORTA_CFG_Output, 0x41008030);
AT(PORTB_IN, 0x41008080 + 0x20);
AT(PORTC_DIR, 0x41008100);
AT(PORTC_IN, 0x41008100 + 0x20);
AT(PORTC_CFG_Output, 0x41008100 + 0x30);

#if defined(__arm__)
SIZE(PORTC_IN, 4);
SIZE(VREQCTRL_VREQH_EN, 4);
#endif

/* The header's guard is a C name made from its file name. */
#ifndef mvt_200_h
#error "no guard mvt_200_h"
#endif
