#pragma once
// Writes a sample suite folder: the configuration, companies, mobiles,
// drivers, price tables and some months of closed services, in the suite's
// own formats, so the programs can be run and shown on realistic data.
#include <string>

namespace demo {

struct SampleOptions {
  int months = 3;    // months of history up to the last day
  int lastYear = 0;  // last day of history; 0 = today
  int lastMonth = 0;
  int lastDay = 0;
  unsigned seed = 2011;  // the same seed writes the same suite
  int minPerDay = 3;     // services a day, drawn between these
  int maxPerDay = 9;
};

struct SampleSummary {
  int serviceFiles = 0;
  int dayFileLines = 0;
};

// Writes into `suiteFolder` (a native path): Travesol.ini, Empresas.dbs,
// Moviles.ini, Choferes.dbs, GenPrecios.def and one price table per
// company, Contadores.ini, a report profile in registro.cfg, and the
// history under Eventos\Historico.  The
// folders inside Travesol.ini are written as `suitePathInFiles` ("C:\Ostrevo\"
// by default) followed by the folder, as the control room's PCs write them.
SampleSummary WriteSampleSuite(const std::string& suiteFolder, const std::string& suitePathInFiles,
                               const SampleOptions& options);

}  // namespace demo
