/* The interrupt program: main counts in a loop while the handlers count
   the interrupts taken. */
volatile unsigned int ticks, irqs, fiqs;

__attribute__((interrupt("IRQ"))) void irq_handler(void)
{
  irqs++;
}

__attribute__((interrupt("FIQ"))) void fiq_handler(void)
{
  fiqs++;
}

int main(void)
{
  for (;;)
    ticks++; /* main-loop */
}
