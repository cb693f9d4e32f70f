/* Returns at once and touches no register. */
void gpio_init(void)
{
}
