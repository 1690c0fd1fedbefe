#include "apps/reports_admin/logic/history_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "apps/reports_admin/logic/display_line.h"
#include "apps/reports_admin/logic/like_match.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "core/files/os_read_ahead.h"
#include "core/text/adds_var.h"
#include "suite_data/service_file.h"
#include "suite_data/service_line.h"

namespace pellamar {
namespace {

bool Matches(const std::string& text, const std::string& pattern) {
  return LikeMatch(win1252::Upper(text), win1252::Upper(pattern));
}

bool Given(const std::optional<std::string>& f) { return f && !f->empty(); }

// A service that passed, as the lists hold it: its display line and its
// service line, "|" in the destination written "&&".
struct Kept {
  std::string display, line;
};

Kept KeptLines(ServiceRecord& r, const std::string& file, const std::string& folder) {
  r.Destino = AddsVar::Var_Translate(r.Destino, "|", "&&");
  Kept k;
  k.display = ServiceDisplayLine(r, file, folder);
  k.line = ModOstrevo::ServiceToLine(r);
  return k;
}

void Keep(ServiceRecord& r, const std::string& file, const std::string& folder, SearchResult& out) {
  Kept k = KeptLines(r, file, folder);
  out.display.push_back(std::move(k.display));
  out.lines.push_back(std::move(k.line));
}

// A service file read, parsed and tested ahead of the scan.
struct Prepared {
  bool isServiceFile = false;
  bool passes = false;
  Kept kept;
};

void ScanDayFile(const std::string& path, const SearchFilters& f, SearchResult& out) {
  osfile::ReadStatus status = osfile::ReadStatus::Ok;
  bool torn = false;
  const auto table = AddsFileDB::FileDB_Leer(path, &status, &torn);
  if (!table) {
    if (status == osfile::ReadStatus::Unreadable)
      out.problems.push_back({path, "No se pudo leer el archivo"});
    return;  // missing, or a file of no bytes: no service that day
  }
  // Every record is read.  A record is a service when its second field has
  // the layout of a service line; any other (an empty record, a text that
  // is no service line, one torn by an append that never finished) is
  // passed over and the file named, so a busy or damaged day is never cut
  // short in silence.  An append that followed a torn record without its
  // record mark glued its own fields onto it: the last of them is the whole
  // line of that record, which is a service of its own.
  size_t skipped = torn ? 1 : 0;
  for (size_t i = 0; i < table->Rows(); ++i) {
    std::vector<const std::string*> texts{&table->Text(i, 1)};
    if (table->Fields(i) > 2) texts.push_back(&table->Text(i, table->Fields(i) - 1));
    for (const std::string* text : texts) {
      if (!ModOstrevo::HasServiceLineLayout(*text)) {
        ++skipped;
        continue;
      }
      std::string line = *text;
      ServiceRecord r = ModOstrevo::LineToService(line, true);
      // Only a service with a service file can be priced: a day-file one
      // counts as priced.
      if (ServicePasses(r, f, true, true)) Keep(r, "", "", out);
    }
  }
  if (skipped > 0)
    out.problems.push_back({path, W("Registros dañados pasados por alto (") + std::to_string(skipped) + ")"});
}

// `ahead` is the folder as the read-ahead listed and read it; when it could
// not, the folder is listed and read here.
void ScanDayFolder(const std::string& folder, const std::string& native,
                   osfile::FolderReadAhead::Folder ahead, const SearchFilters& f, SearchResult& out) {
  if (native.empty()) return;
  if (!ahead.ok) {
    ahead.entries = ospath::ListFolder(native);
    ahead.files.clear();
  }
  // The day folder is found once; its files are opened relative to it, or
  // taken as the read-ahead brought them.
  osfile::FolderScope scope(folder, native);
  for (size_t i = 0; i < ahead.entries.size(); ++i) {
    const ospath::Entry& e = ahead.entries[i];
    if (e.isDir || e.name.empty() || e.name[0] == '.') continue;
    const std::string nativeName = win1252::ToUtf8(e.name);
    bool readable = false;
    std::shared_ptr<void> prepared;
    if (i < ahead.files.size()) {
      osfile::FolderReadAhead::File& file = ahead.files[i];
      readable = file.readable;
      prepared = std::move(file.prepared);
      if (readable && file.loaded && !prepared) scope.Offer(nativeName, std::move(file.content), file.stamp);
    } else {
      readable = scope.fd() >= 0 ? ::faccessat(scope.fd(), nativeName.c_str(), R_OK, 0) == 0
                                 : ::access((native + "/" + nativeName).c_str(), R_OK) == 0;
    }
    if (!readable) {
      out.problems.push_back({folder + e.name, "No se pudo leer el archivo"});
      continue;
    }
    if (prepared) {
      // Read, parsed and tested ahead, as below; the reader's yield to the
      // window is kept here.
      Prepared& p = *static_cast<Prepared*>(prepared.get());
      pump::ProcessEvents();
      if (!p.isServiceFile) {
        out.problems.push_back({folder + e.name, "No es un archivo de servicio"});
        continue;
      }
      if (p.passes) {
        out.display.push_back(std::move(p.kept.display));
        out.lines.push_back(std::move(p.kept.line));
      }
      continue;
    }
    std::string dayFolder = folder;
    bool isServiceFile = false;
    ServiceRecord r = ModOstrevo::ReadServiceFile(e.name, false, dayFolder, &isServiceFile);
    if (!isServiceFile) {
      out.problems.push_back({folder + e.name, "No es un archivo de servicio"});
      continue;
    }
    if (ServicePasses(r, f, false, !r.FinalPrecioTotal.empty())) Keep(r, e.name, dayFolder, out);
  }
}

}  // namespace

std::vector<CivilDate> SearchDays(CivilDate first, CivilDate last) {
  std::vector<CivilDate> days;
  for (int y = first.year; y <= last.year; ++y) {
    const int m0 = y == first.year ? first.month : 1;
    const int m1 = y == last.year ? last.month : 12;
    for (int m = m0; m <= m1; ++m) {
      const int d0 = y == first.year && m == first.month ? first.day : 1;
      const int d1 = y == last.year && m == last.month ? last.day : 31;
      for (int d = d0; d <= d1; ++d) days.push_back({y, m, d});
    }
  }
  return days;
}

std::string MonthFolder(const std::string& historyFolder, int year, int month) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d\\", year, month);
  return historyFolder + b;
}

bool ServicePasses(const ServiceRecord& r, const SearchFilters& f, bool fromDayFile, bool priced) {
  if (Given(f.company) && !Matches(r.Empresa, fromDayFile ? *f.company : *f.company + "*")) return false;
  if (Given(f.plate) && !Matches(r.Patente, *f.plate + "*") && !Matches(r.CodAutorizacion, *f.plate))
    return false;
  if (Given(f.mobile) && !Matches(r.Movil, *f.mobile) && !Matches(r.Chofer, *f.mobile) &&
      !Matches(r.ServiceNotes.Chofer, *f.mobile))
    return false;
  switch (f.price) {
    case PriceFilter::Priced:
      return priced;
    case PriceFilter::Unpriced:
      return !priced;
    case PriceFilter::All:
      break;
  }
  return true;
}

SearchResult ScanHistory(const std::string& historyFolder, const SearchFilters& filters) {
  SearchResult out;
  std::string history = historyFolder;
  if (!history.empty() && history.back() != '\\' && history.back() != '/') history += '\\';
  // Without its folder every day finds nothing, which must not pass for a
  // history without services.
  if (!osfile::IsDir(history)) {
    out.problems.push_back({history, W("No existe la carpeta del histórico")});
    return out;
  }
  // The day folders, found once, are listed and read a few days ahead on a
  // helper thread while the services of the days before are read here.
  std::vector<std::string> folders, natives;
  for (const CivilDate& d : SearchDays(filters.first, filters.last)) {
    folders.push_back(MonthFolder(history, d.year, d.month) + tools::TwoDigits(d.day));
    natives.push_back(ospath::Native(folders.back() + "\\"));
  }
  // Service files are parsed ahead too, on the helper; whatever would
  // write (a service taking its number) is read here, in turn.
  osfile::FolderReadAhead ahead(
      natives, [&folders, &filters](size_t i, const ospath::Entry& e, osfile::FolderReadAhead::File& file) {
        if (e.name.empty() || e.name[0] == '.') return;
        const std::string dayFolder = folders[i] + "\\";
        ServiceRecord r;
        auto p = std::make_shared<Prepared>();
        if (!ModOstrevo::ServiceFromText(e.name, dayFolder, file.content, file.stamp, r, &p->isServiceFile)) {
          file.loaded = false;  // its bytes may be gone: read again
          return;
        }
        p->passes = p->isServiceFile && ServicePasses(r, filters, false, !r.FinalPrecioTotal.empty());
        if (p->passes) p->kept = KeptLines(r, e.name, dayFolder);
        file.prepared = std::move(p);
      });
  for (size_t i = 0; i < folders.size(); ++i) {
    // Under "Sin Precio" the day file is not read: its services count as priced.
    if (filters.price != PriceFilter::Unpriced) ScanDayFile(folders[i] + ".dbs", filters, out);
    ScanDayFolder(folders[i] + "\\", natives[i], ahead.Next(), filters, out);
  }
  return out;
}

}  // namespace pellamar
