/*
 * Builds and stores the comment of a service. NotesWithComment parses the notes text, adds at most
 * one entry and formats it again; its result is what SaveComment writes to the service file.
 * CommentLines splits such a text for listing.
 */
#include "apps/reports_admin/logic/comment_entry.h"

#include <cstdio>

#include "suite_data/service_file.h"
#include "suite_data/service_notes.h"
#include "suite_data/suite_config.h"

namespace pellamar {

const std::vector<std::string>& CommentKinds() {
  static const std::vector<std::string> kinds = {"Texto", "Gasto", "Cobro", "Servicio"};
  return kinds;
}

const std::vector<std::string>& ConceptsOf(std::string_view kind) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::vector<std::string> none;
  if (kind == "Gasto") return ModOstrevo::ExpenseConcepts;
  if (kind == "Cobro") return ModOstrevo::ChargeConcepts;
  if (kind == "Servicio") return ModOstrevo::ServiceConcepts;
  return none;
}

// At 9:05, "llamar" from "ana" gives "09:05> llamar.ana" and CR LF. An invalid time is not split;
// a default Parts is formatted instead.
std::string TextCommentLine(DateTime now, std::string_view text, std::string_view user) {
  DateTime::Parts p = now.IsValid() ? now.Split() : DateTime::Parts{};
  char hm[16];
  std::snprintf(hm, sizeof hm, "%02d:%02d", p.hour, p.minute);
  return std::string(hm) + "> " + std::string(text) + "." + std::string(user) + "\r\n";
}

std::string NotesWithComment(std::string_view notes, const CommentInput& in, DateTime now,
                             std::string_view user) {
  ServiceNotes n = ModOstrevo::ParseNotes(notes);
  if (in.kind == "Texto") {
    if (!in.text.empty()) {
      if (!n.Texto.empty() && n.Texto.size() >= 2 && n.Texto.compare(n.Texto.size() - 2, 2, "\r\n") != 0)
        n.Texto += "\r\n";
      n.Texto += TextCommentLine(now, in.text, user);
    }
  } else if (!in.value.empty()) {
    std::vector<std::string>* list = in.kind == "Gasto"      ? &n.Gastos
                                     : in.kind == "Cobro"    ? &n.Cobros
                                     : in.kind == "Servicio" ? &n.Servicios
                                                             : nullptr;
    // Stored as "concepto|value". An unknown kind leaves the pointer null and adds nothing.
    if (list) list->push_back(in.concepto + "|" + in.value);
  }
  return ModOstrevo::FormatNotes(n);
}

std::vector<std::string> CommentLines(std::string_view notes) {
  std::vector<std::string> out;
  size_t start = 0;
  // The test is <=, so a text ending in CR LF makes one last pass over an empty rest, which is
  // dropped like the blank lines.
  while (start <= notes.size()) {
    size_t end = notes.find("\r\n", start);
    std::string_view line = notes.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty()) out.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return out;
}

SavedService SaveComment(const ModOstrevo::FoundServiceFile* file, const std::string& notes) {
  if (!file) return {};
  // A copy, so the caller's record stays unchanged.
  ModOstrevo::FoundServiceFile stored = *file;
  const ModOstrevo::FoundFileStatus status = ModOstrevo::FoundServiceComment(stored, notes);
  SavedService s;
  // A failed write still concerns the found file, so its present content is read back too.
  if (status == ModOstrevo::FoundFileStatus::Ok || status == ModOstrevo::FoundFileStatus::NotSaved) {
    s = ReadBackService(stored);
  } else {
    s.file = stored;  // not the found file: nothing is read back from it
  }
  // Set after the read-back, which replaces the whole of `s`.
  s.status = status;
  s.saved = status == ModOstrevo::FoundFileStatus::Ok;
  return s;
}

}  // namespace pellamar
