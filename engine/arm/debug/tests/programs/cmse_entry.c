/* The Secure entry function, in a unit of its own so that its callers
   reach it through its secure gateway veneer. */
int __attribute__((cmse_nonsecure_entry, noinline)) entry_add(int x)
{
  return x + 1; /* entry: body */
}
