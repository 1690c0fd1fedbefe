// A component library for the registration tests: each entry leaves a
// mark in the file named by REGISTRAR_MARK and answers a status code.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
void Mark(const char* what) {
  const char* path = std::getenv("REGISTRAR_MARK");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fputs(what, f);
    std::fclose(f);
  }
}
}  // namespace

extern "C" long DllRegisterServer() {
  if (const char* ms = std::getenv("REGISTRAR_SLEEP_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
  Mark("register\n");
  return static_cast<long>(0x80004005L);  // a failure status: the caller does not look at it
}

extern "C" long DllUnregisterServer() {
  Mark("unregister\n");
  return 0;
}
