/* Data of several sizes in loaded sections for the listing of the ELF
   editor: a 20-byte and a 32-byte table, strings, initialised data. */
const unsigned char table20[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
const unsigned char table32[32] = "0123456789ABCDEF\x7f\x80\xff\t\n rest of it";
const char *const message = "listing test\n";
int counter = 0x12345678;
const char abc[4] = "abc";
unsigned char zeroed[64];

int main(void)
{
  return table20[counter & 15] + table32[3] + message[1] + zeroed[2] + abc[1];
}
void _start(void)
{
  main();
  for (;;)
    ;
}
