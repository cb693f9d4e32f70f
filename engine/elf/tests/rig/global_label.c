/* A global label without a type inside the code, as hand-written assembly
   leaves them. */
int rig_main(void)
{
  __asm__ volatile(".global rig_label\n.thumb\nrig_label:\n nop\n nop\n");
  return 0;
}
