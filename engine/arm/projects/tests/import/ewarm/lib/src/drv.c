#if DRV_LEVEL != 3
#error DRV_LEVEL missing
#endif
int drv_level(void) { return DRV_LEVEL; }
