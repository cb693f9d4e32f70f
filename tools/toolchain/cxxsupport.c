/* What a program's start files give the C++ library where the default tool
   chain links without them: the handle that static destructors are
   registered under (one module, so one handle). */
void *__dso_handle __attribute__((visibility("hidden"))) = 0;
