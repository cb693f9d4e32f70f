/* A section that fills a segment up to the top of the address space. */
__attribute__((section(".top"))) const unsigned char top[0x10000] = {1};
void reset(void) { for (;;) ; }
