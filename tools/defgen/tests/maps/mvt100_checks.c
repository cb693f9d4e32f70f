/* The MVT100 fixture's peripherals as a program would declare them: the
   register arrays and clusters must lie where these structures put them. */
#include <stdint.h>

typedef struct
{
  volatile uint32_t CR;
  volatile uint16_t COUNT;
  uint16_t reserved0;
  volatile uint32_t CR2;
  uint32_t reserved1;
  volatile uint32_t CTRL[4];
  volatile uint16_t DATA[4][2];
  volatile uint16_t SAME;
  uint16_t reserved2;
  volatile uint16_t FIFO;
} TIMER_Type;

typedef struct
{
  volatile uint8_t STATUS;
  uint8_t reserved0[0xFF];
  struct
  {
    uint32_t reserved;
    volatile uint32_t CR;
    uint32_t reserved1[6];
  } ch[2];
  uint8_t reserved1[0x200 - 0x140];
  volatile uint32_t SEL;
} DMA_Type;

#define TIMER0_BASE_ADDRESS 0x40000000UL
#define TIMER1_BASE_ADDRESS 0x40001000UL
#define DMA_BASE_ADDRESS 0x40002000UL

_Static_assert(ADDRESS(TIMER0_T0_CR_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, CR), "CR");
_Static_assert(ADDRESS(TIMER0_T0_CR2_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, CR2), "CR2");
_Static_assert(ADDRESS(TIMER0_T0_CTRL0_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, CTRL[0]), "CTRL0");
_Static_assert(ADDRESS(TIMER0_T0_CTRL3_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, CTRL[3]), "CTRL3");
_Static_assert(ADDRESS(TIMER0_T0_DATAA_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, DATA[0]), "DATAA");
_Static_assert(ADDRESS(TIMER0_T0_DATAC_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, DATA[2]), "DATAC");
_Static_assert(ADDRESS(TIMER0_T0_DATA3_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, DATA[3]), "DATA3");
_Static_assert(ADDRESS(TIMER0_T0_SAME_s_R) == TIMER0_BASE_ADDRESS + offsetof(TIMER_Type, SAME), "SAME");
_Static_assert(ADDRESS(TIMER1_T0_FIFO_R) == TIMER1_BASE_ADDRESS + offsetof(TIMER_Type, FIFO), "FIFO");
_Static_assert(ADDRESS(DMA_P_STATUS) == DMA_BASE_ADDRESS + offsetof(DMA_Type, STATUS), "STATUS");
_Static_assert(ADDRESS(DMA_P_ch0_CR) == DMA_BASE_ADDRESS + offsetof(DMA_Type, ch[0].CR), "ch0.CR");
_Static_assert(ADDRESS(DMA_P_ch1_CR) == DMA_BASE_ADDRESS + offsetof(DMA_Type, ch[1].CR), "ch1.CR");
_Static_assert(ADDRESS(DMA_P_laneX_SEL) == DMA_BASE_ADDRESS + offsetof(DMA_Type, SEL), "laneX.SEL");
_Static_assert(ADDRESS(DMA_P_lane2_SEL) == DMA_BASE_ADDRESS + offsetof(DMA_Type, SEL), "lane2.SEL");

_Static_assert(TIMER0_T0_CR_R_MODE_MASK == 0xF0 && TIMER0_T0_CR_R_MODE_BIT == 4, "bitRange [7:4]");
_Static_assert(TIMER0_T0_CR_R_PRESCALE_MASK == 0xFF00 && TIMER0_T0_CR_R_PRESCALE_BIT == 8, "lsb/msb");
_Static_assert(TIMER0_T0_CR_R_EN == 0x1 && TIMER0_T0_CR_R_EN_MASK == 0x1, "bitOffset/bitWidth");
_Static_assert(TIMER1_T0_FIFO_R_LEVEL_MASK == 0xF0, "derived field");
_Static_assert(NVIC_NVIC_ISER1_USART1_MASK == 0x20 && NVIC_NVIC_ISER0_TIMER1 == 0x40, "NVIC bits");
_Static_assert(NVIC_NVIC_IPR1_TIMER0_MASK == 0xF000, "NVIC priority of interrupt 5 with 4 bits");
_Static_assert(ADDRESS(NVIC_NVIC_IPR9) == 0xE000E424UL, "NVIC_IPR9");

#ifdef TIMER0_T0_CR_R_RESERVED_MASK
#error "reserved fields are ignored"
#endif
