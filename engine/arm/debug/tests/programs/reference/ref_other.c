/* The reference program's second file: it shares ref_shared.h with
   ref_program.c. */
#include "ref_shared.h"

int other_scale(int v)
{
  return shared_scale(v) - 1;
}
