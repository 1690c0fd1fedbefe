// Linked into every test program: the sanitizers' defaults, so that a test
// run from CTest or by hand behaves the same.  Qt and the graphics stack
// keep some allocations for the whole process; they are not our leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6\n"
         "leak:libfontconfig\n"
         "leak:libxcb\n"
         "leak:libX11\n"
         "leak:libglib\n"
         "leak:libdbus\n"
         "leak:libEGL\n"
         "leak:libGLX\n";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
