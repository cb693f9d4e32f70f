/* A helper that each file including it gets a copy of: its lines have code
   at two places in the program. */
static __attribute__((noinline, used)) int shared_scale(int v)
{
  return v * 5 + 1; /* shared: scale */
}
