/* Maps a fixed address as a volatile register, so every access really happens. */
#define LED_PORT (*(volatile unsigned *)0x40010c0c)
#define LED_BIT (1u << 13)
