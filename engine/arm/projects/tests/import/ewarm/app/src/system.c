unsigned system_clock(void) { return 16000000u; }
