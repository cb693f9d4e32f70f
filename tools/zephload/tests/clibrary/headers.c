/* Every header of the C library, compiled for a Cortex-M0 with the
   installation's one system include directory. */
#include <assert.h>
#include <complex.h>
#include <ctype.h>
#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <inttypes.h>
#include <iso646.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <setjmp.h>
#include <signal.h>
#include <stdalign.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdnoreturn.h>
#include <string.h>
#include <tgmath.h>
#include <time.h>

#include <wchar.h>
#include <wctype.h>
_Static_assert(INT_MAX == 2147483647, "int");
int headers_compiled(void) { return INT_MAX == 2147483647 && SIZE_MAX > 0; }
