/* Runs the hello example's main from the rig's reset code; the example's
   text output goes nowhere here. */
extern int main(void);

void write_text(const char *text)
{
  (void)text;
}

int rig_main(void)
{
  return main();
}
