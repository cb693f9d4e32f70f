/* The formatter entry points of the installation's C library.  A link
   names one of each set as __vfprintf and __vfscanf (-defsym), chosen by
   the project's printf and scanf options; every variant formats with the
   C library's own vfprintf and vfscanf, which a program only takes in when
   it uses them (the references here are weak).  Built twice: with
   PRINTF_VARIANTS for the printf object, with SCANF_VARIANTS for the scanf
   one. */
#include <stdarg.h>
#include <stdio.h>

extern int vfprintf(FILE *stream, const char *format, va_list values) __attribute__((weak));
extern int vfscanf(FILE *stream, const char *format, va_list pointers) __attribute__((weak));

#define PRINTF_VARIANT(name)                                                            \
  int __vfprintf_##name(FILE *stream, const char *format, va_list values)               \
  {                                                                                     \
    return vfprintf ? vfprintf(stream, format, values) : -1;                            \
  }
#define SCANF_VARIANT(name)                                                             \
  int __vfscanf_##name(FILE *stream, const char *format, va_list pointers)              \
  {                                                                                     \
    return vfscanf ? vfscanf(stream, format, pointers) : -1;                            \
  }

#if defined(PRINTF_VARIANTS)
PRINTF_VARIANT(int)
PRINTF_VARIANT(int_nwp)
PRINTF_VARIANT(int_wchar)
PRINTF_VARIANT(int_nwp_wchar)
PRINTF_VARIANT(long)
PRINTF_VARIANT(long_nwp)
PRINTF_VARIANT(long_wchar)
PRINTF_VARIANT(long_nwp_wchar)
PRINTF_VARIANT(long_long)
PRINTF_VARIANT(long_long_nwp)
PRINTF_VARIANT(long_long_wchar)
PRINTF_VARIANT(long_long_nwp_wchar)
PRINTF_VARIANT(float_long)
PRINTF_VARIANT(float_long_wchar)
PRINTF_VARIANT(float_long_long)
PRINTF_VARIANT(float_long_long_wchar)
#endif

#if defined(SCANF_VARIANTS)
SCANF_VARIANT(int)
SCANF_VARIANT(int_cc)
SCANF_VARIANT(long)
SCANF_VARIANT(long_cc)
SCANF_VARIANT(long_long)
SCANF_VARIANT(long_long_cc)
SCANF_VARIANT(float_long)
SCANF_VARIANT(float_long_cc)
SCANF_VARIANT(float_long_long)
SCANF_VARIANT(float_long_long_cc)
#endif
