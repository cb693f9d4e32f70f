/* Initialised data larger than the RAM of the fixture. */
int big[4096] = {1};
void reset(void) { for (;;) big[1]++; }
