// ostrevo_demo FOLDER [MONTHS [SHOWN]]: writes a sample suite folder.  SHOWN
// is the folder named in what it prints, for a caller that writes the suite
// aside and moves it into place afterwards (FOLDER when not given).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/sample_suite.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Uso: ostrevo_demo CARPETA [MESES [CARPETA_FINAL]]\n");
    return 2;
  }
  demo::SampleOptions options;
  if (argc > 2) options.months = std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 3;
  auto summary = demo::WriteSampleSuite(argv[1], "C:\\Ostrevo\\", options);
  const char* shown = argc > 3 ? argv[3] : argv[1];
  std::printf("Suite de ejemplo en %s: %d archivos de servicio, %d lineas de archivos diarios\n", shown,
              summary.serviceFiles, summary.dayFileLines);
  return 0;
}
