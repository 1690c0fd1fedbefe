#include "apps/reports_admin/logic/history_search.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <span>
#include <string_view>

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

// What the search says of a file it passed over.
constexpr const char* kUnreadable = "No se pudo leer el archivo";
constexpr const char* kNoServiceFile = "No es un archivo de servicio";
// ... and of a service that it listed with its placeholder, to be numbered
// by a later search: another program held the counter, or the error that
// kept the number from it.
constexpr const char* kUnnumbered = "No se pudo numerar el servicio: ";
constexpr const char* kCounterHeld = "otro programa tiene bloqueado Contadores.ini";

bool Matches(const std::string& text, const std::string& pattern) {
  return LikeMatch(win1252::Upper(text), win1252::Upper(pattern));
}

bool Given(const std::optional<std::string>& f) { return f && !f->empty(); }

// A service that passed, as the lists hold it: its display line, its
// service line ("|" in the destination written "&&") and its file (none
// for a day file's).
struct Kept {
  std::string display, line;
  ModOstrevo::FoundServiceFile file;
};

Kept KeptLines(ServiceRecord& r, const std::string& name, const std::string& folder) {
  if (r.Destino.find('|') != std::string::npos) r.Destino = AddsVar::Var_Translate(r.Destino, "|", "&&");
  Kept k;
  k.display = ServiceDisplayLine(r, name, folder);
  k.line = ModOstrevo::ServiceLineOf(r);
  return k;
}

void Keep(Kept k, SearchResult& out) {
  out.display.push_back(std::move(k.display));
  out.lines.push_back(std::move(k.line));
  out.files.push_back(std::move(k.file));
}

void Keep(ServiceRecord& r, ModOstrevo::FoundServiceFile file, SearchResult& out) {
  Kept k = KeptLines(r, file.Name(), file.Folder());
  k.file = std::move(file);
  Keep(std::move(k), out);
}

// The services of a day file, as its bytes hold them.
void ScanDayFile(const std::string& path, const osfile::FileBytes& bytes, const SearchFilters& f,
                 SearchResult& out) {
  if (bytes.status == osfile::ReadStatus::Unreadable) {
    out.problems.push_back({path, kUnreadable});
    return;
  }
  if (bytes.status != osfile::ReadStatus::Ok || bytes.content.empty())
    return;  // missing, or a file of no bytes: no service that day
  // Every record is read.  A record is a service when its second field has
  // the layout of a service line; any other (an empty record, a text that
  // is no service line, one torn by an append that never finished) is
  // passed over and the file named, so a busy or damaged day is never cut
  // short in silence.  An append that followed a torn record without its
  // record mark glued its own fields onto it: the last of them is the whole
  // line of that record, which is a service of its own.
  size_t skipped = 0;
  // One record for every line a thread reads, every field of each line read
  // into it: its texts keep their room.  Nothing else writes the fields no
  // line gives (the file's name and time), which stay as a new record has
  // them.
  thread_local ServiceRecord r;
  static const ModOstrevo::ServiceFieldSet kEveryField = ModOstrevo::ServiceFieldSet().set();
  auto take = [&](std::string_view text) {
    if (!ModOstrevo::HasServiceLineLayout(text)) {
      ++skipped;
      return;
    }
    ModOstrevo::ReadServiceLine(text, true, true, kEveryField, r);
    // Only a service with a service file can be priced: a day-file one
    // counts as priced.
    if (ServicePasses(r, f, true, true)) Keep(r, {}, out);
  };
  bool torn = false;
  // The records are read where the bytes hold them: a copy of the file
  // would take as much memory again.
  AddsFileDB::FileDB_ForEachRecord(
      bytes.content,
      [&take](std::span<const std::string_view> fields) {
        take(fields.size() > 1 ? fields[1] : std::string_view());
        if (fields.size() > 2) take(fields.back());
      },
      &torn);
  // A program held the file to append and never finished (stopped): what
  // it holds whole is listed, and the file named, since the service it was
  // writing is missing.  Its torn tail is that service, not a damaged one.
  if (bytes.appendStuck) {
    out.problems.push_back(
        {path, W("Otro programa no terminó de escribir en el archivo: se leyó sin esperarlo")});
    torn = false;
  }
  if (torn) ++skipped;
  if (skipped > 0)
    out.problems.push_back({path, W("Registros dañados pasados por alto (") + std::to_string(skipped) + ")"});
}

// What the search makes of one entry of a day folder.
struct FileVerdict {
  enum class Kind {
    Skipped,     // a folder, or a hidden name: not looked at
    Unreadable,  // named: it could not be read
    NoService,   // named: no service file
    Found,       // a service that passes the filters, kept
    Passed,      // a service that does not pass
    ReadHere,    // the search reads it through ReadServiceFile, in turn
  };
  Kind kind = Kind::Skipped;
  Kept kept;
};

// A file that the search reads in turn.
FileVerdict ReadInTurnVerdict() {
  FileVerdict v;
  v.kind = FileVerdict::Kind::ReadHere;
  return v;
}

// Reading a file by a path fails with these where a look at its access
// would have refused it alike, or where it is no regular file (a FIFO, a
// device), which no read takes.
bool RefusedAsAnAccessCheck(int err) {
  return err == EACCES || err == ENOENT || err == ENOTDIR || err == ELOOP || err == ENAMETOOLONG ||
         err == EINVAL;
}

// A file of the day folder, its bytes read: parsed and tested, unless it
// must be read by ReadServiceFile (a service that is to take its number
// writes, so it is read in turn on the search's thread).
FileVerdict Judge(const ospath::Entry& e, osfile::FileBytes& bytes, const std::string& dayFolder,
                  const SearchFilters& f) {
  using Kind = FileVerdict::Kind;
  FileVerdict v;
  if (e.isDir || e.name.empty() || e.name[0] == '.') return v;
  if (!bytes.read) {
    v.kind = Kind::ReadHere;
  } else if (bytes.status != osfile::ReadStatus::Ok) {
    const bool refused = bytes.status == osfile::ReadStatus::Missing || RefusedAsAnAccessCheck(bytes.error);
    v.kind = refused ? Kind::Unreadable : Kind::ReadHere;
  } else {
    try {
      // One record for every file a thread judges: its texts keep their room.
      thread_local ServiceRecord r;
      bool isServiceFile = false;
      // The lists show no file's time: the record is made without it.
      if (!ModOstrevo::ServiceFromText(e.name, dayFolder, bytes.content, r, &isServiceFile)) {
        v.kind = Kind::ReadHere;
      } else if (!isServiceFile) {
        v.kind = Kind::NoService;
      } else if (ServicePasses(r, f, false, !r.FinalPrecioTotal.empty())) {
        v.kind = Kind::Found;
        v.kept = KeptLines(r, e.name, dayFolder);
      } else {
        v.kind = Kind::Passed;
      }
    } catch (const std::bad_alloc&) {
      // Its values take more memory than there is beside what is read
      // ahead: the search reads it in turn, where what it cannot hold
      // names the file.
      v = ReadInTurnVerdict();
    }
  }
  return v;
}

// A day as read and judged ahead of the search: its day file's services
// and problem, and each file of its day folder.
struct Day {
  SearchResult fromDayFile;
  std::vector<ospath::Entry> entries;
  std::vector<osfile::FileBytes> files;  // bytes not yet judged
  std::vector<FileVerdict> verdicts;
};

Day ReadDay(const std::string& dayFile, const std::string& dayFolder, const std::string& native,
            const SearchFilters& f) {
  Day d;
  // Under "Sin Precio" the day file is not read: its services count as priced.
  if (f.price != PriceFilter::Unpriced) {
    // One buffer for every day file a thread reads: its bytes go into
    // memory already touched.
    thread_local osfile::FileBytes bytes;
    try {
      osfile::ReadRecordBytes(dayFile, bytes);
      ScanDayFile(dayFile, bytes, f, d.fromDayFile);
    } catch (const std::bad_alloc&) {
      // Its services take more memory than there is: the file is named
      // as one that could not be read, none of it listed, and its room
      // given back for the days after it.
      bytes = osfile::FileBytes{};
      d.fromDayFile = SearchResult{};
      d.fromDayFile.problems.push_back({dayFile, kUnreadable});
    }
  }
  if (native.empty()) return d;
  osfile::FolderBytes folder = osfile::ReadFolderBytes(native, osfile::FileTimes::NotWanted);
  d.entries = std::move(folder.entries);
  d.files = std::move(folder.files);
  d.verdicts.resize(d.entries.size());
  // The files found share what the folder's lines keep of it.
  ModOstrevo::FoundFolderFiles found(dayFolder, native);
  for (size_t i = 0; i < d.entries.size(); ++i) {
    d.verdicts[i] = Judge(d.entries[i], d.files[i], dayFolder, f);
    if (d.verdicts[i].kind == FileVerdict::Kind::Found) {
      try {
        found.Add(d.entries[i], d.files[i].content);
      } catch (const std::bad_alloc&) {
        d.verdicts[i] = ReadInTurnVerdict();
      }
    }
    if (d.verdicts[i].kind != FileVerdict::Kind::ReadHere) d.files[i] = {};  // its bytes are done with
  }
  try {
    std::vector<ModOstrevo::FoundServiceFile> files = found.Take();
    size_t next = 0;
    for (FileVerdict& v : d.verdicts)
      if (v.kind == FileVerdict::Kind::Found) v.kept.file = std::move(files[next++]);
  } catch (const std::bad_alloc&) {
    // Read again, and judged, by the search.
    for (FileVerdict& v : d.verdicts)
      if (v.kind == FileVerdict::Kind::Found) v = ReadInTurnVerdict();
  }
  return d;
}

// A file of the day folder read as ReadServiceFile reads it, by its name
// on disk (the folder's native path and the entry's), on the search's
// thread, and tested; a file it could not read, or whose service takes
// more memory than there is, is named.
void ReadInTurn(const ospath::Entry& e, const std::string& dayFolder, const std::string& native,
                const SearchFilters& f, ModOstrevo::ServiceScan& scan, SearchResult& out) {
  const std::string file = dayFolder + e.name;
  try {
    ModOstrevo::FoundServiceFile found;
    ServiceRecord r = ModOstrevo::ReadListedServiceFile(dayFolder, native, e, scan, &found);
    if (scan.unreadable) {
      out.problems.push_back({file, kUnreadable});
      return;
    }
    if (!scan.isServiceFile) {
      out.problems.push_back({file, kNoServiceFile});
      return;
    }
    if (ServicePasses(r, f, false, !r.FinalPrecioTotal.empty())) Keep(r, std::move(found), out);
  } catch (const std::bad_alloc&) {
    // A line kept half: the lists alike.
    const size_t whole = std::min({out.display.size(), out.lines.size(), out.files.size()});
    out.display.resize(whole);
    out.lines.resize(whole);
    out.files.resize(whole);
    out.problems.push_back({file, kUnreadable});
    return;
  }
  if (scan.unnumbered)
    out.problems.push_back(
        {file, kUnnumbered + (scan.numberError.empty() ? std::string(kCounterHeld) : scan.numberError)});
}

// The day's services and problems added to the lists in order; what was
// left to the search is read here.
void TakeDay(Day& d, const std::string& dayFolder, const std::string& native, const SearchFilters& f,
             ModOstrevo::ServiceScan& scan, SearchResult& out) {
  using Kind = FileVerdict::Kind;
  for (std::string& s : d.fromDayFile.display) out.display.push_back(std::move(s));
  for (std::string& s : d.fromDayFile.lines) out.lines.push_back(std::move(s));
  for (ModOstrevo::FoundServiceFile& file : d.fromDayFile.files) out.files.push_back(std::move(file));
  for (SearchProblem& p : d.fromDayFile.problems) out.problems.push_back(std::move(p));
  for (size_t i = 0; i < d.entries.size(); ++i) {
    const ospath::Entry& e = d.entries[i];
    FileVerdict& v = d.verdicts[i];
    if (v.kind == Kind::ReadHere && !d.files[i].read) {
      // Past what a folder may hold in memory: read now, and judged alike.
      d.files[i] = osfile::ReadFileBytes(ospath::JoinNative(native, e.native));
      v = Judge(e, d.files[i], dayFolder, f);
      try {
        if (v.kind == Kind::Found)
          v.kept.file = ModOstrevo::FoundFileOf(dayFolder, native, e, d.files[i].content);
      } catch (const std::bad_alloc&) {
        v = ReadInTurnVerdict();
      }
    }
    switch (v.kind) {
      case Kind::Skipped:
        continue;
      case Kind::Unreadable:
        out.problems.push_back({dayFolder + e.name, kUnreadable});
        continue;
      case Kind::ReadHere:
        break;
      default:
        // Read, parsed and tested ahead; the reader's yield to the window
        // is kept here.
        pump::ProcessEvents();
        if (v.kind == Kind::NoService) {
          out.problems.push_back({dayFolder + e.name, kNoServiceFile});
        } else if (v.kind == Kind::Found) {
          Keep(std::move(v.kept), out);
        }
        continue;
    }
    d.files[i] = {};  // read again by the reader
    ReadInTurn(e, dayFolder, native, f, scan, out);
  }
}

// Room in the lists for the days left, once a week is taken, at the rate
// of the days taken and a quarter more: the lists grow a few times, not
// once for each doubling, each time moving every line kept so far and
// touching fresh memory.  Room never filled costs no memory, only its
// addresses.
void RoomForTheRest(SearchResult& out, size_t daysTaken, size_t days) {
  constexpr size_t kWeek = 7;
  const size_t kept = out.lines.size();
  if (daysTaken < kWeek || kept == 0) return;
  const size_t expected = kept + kept * (days - daysTaken) / daysTaken;
  if (expected <= out.lines.capacity()) return;
  const size_t room = expected + expected / 4;
  out.display.reserve(room);
  out.lines.reserve(room);
  out.files.reserve(room);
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
  // The day folders, found once, are read a few days ahead, and their
  // bytes parsed and tested, on helper threads while the days before are
  // added to the lists here; whatever would write (a service taking its
  // number) is read here, in turn.
  std::vector<std::string> folders, natives;
  for (const CivilDate& d : SearchDays(filters.first, filters.last)) {
    folders.push_back(MonthFolder(history, d.year, d.month) + tools::TwoDigits(d.day));
    natives.push_back(ospath::Native(folders.back() + "\\"));
  }
  // Kept from file to file: the search waits for the counter's lock once.
  ModOstrevo::ServiceScan scan;
  osfile::ReadAhead<Day> ahead(folders.size(), [&folders, &natives, &filters](size_t i) {
    return ReadDay(folders[i] + ".dbs", folders[i] + "\\", natives[i], filters);
  });
  for (size_t i = 0; i < folders.size(); ++i) {
    Day d = ahead.Next();
    TakeDay(d, folders[i] + "\\", natives[i], filters, scan, out);
    RoomForTheRest(out, i + 1, folders.size());
  }
  return out;
}

}  // namespace pellamar
