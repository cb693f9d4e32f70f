// Fontconfig keeps its caches until the process ends: not leaks of ours.

extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
