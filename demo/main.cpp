// ostrevo_demo FOLDER [MONTHS]: writes a sample suite folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/sample_suite.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Uso: ostrevo_demo CARPETA [MESES]\n");
    return 2;
  }
  demo::SampleOptions options;
  if (argc > 2) options.months = std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 3;
  auto summary = demo::WriteSampleSuite(argv[1], "C:\\Ostrevo\\", options);
  std::printf("Suite de ejemplo en %s: %d archivos de servicio, %d lineas de archivos diarios\n", argv[1],
              summary.serviceFiles, summary.dayFileLines);
  return 0;
}
