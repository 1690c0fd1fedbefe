#pragma once
// What the comments window does to a service's notes: a timed text comment
// signed by the user, or an expense, charge or service item of a
// configured concept; the notes' lines as the window lists them; and the
// save into the service file.
#include <string>
#include <string_view>
#include <vector>

#include "apps/reports_admin/logic/service_editing.h"
#include "core/datetime/adds_datetime.h"

namespace pellamar {

// The kinds offered, in order: "Texto", "Gasto", "Cobro", "Servicio".
const std::vector<std::string>& CommentKinds();
// The configured concepts of a kind; empty for "Texto" or an unknown kind.
const std::vector<std::string>& ConceptsOf(std::string_view kind);

// "HH:MM> text.user" and CR LF.
std::string TextCommentLine(DateTime now, std::string_view text, std::string_view user);

struct CommentInput {
  std::string kind;      // one of CommentKinds()
  std::string text;      // NewComentario: the text of a text comment
  std::string concepto;  // TipoNewSubComentario
  std::string value;     // NewSubComentario: the value of a typed entry
};

// The notes text with the entry added, formatted again.  Only the box of
// the chosen kind counts: a text comment is added when its text box holds
// text, a typed entry when its value box does; otherwise the notes are only
// formatted again.
std::string NotesWithComment(std::string_view notes, const CommentInput& in, DateTime now,
                             std::string_view user);

// One item per non-empty line of the notes (CR LF between lines).
std::vector<std::string> CommentLines(std::string_view notes);

// Stores the notes as the comment of the line's service file and reads
// the service back.  `saved` false (nothing written) for a line without a
// file (a service of a day file only: no `file`), one whose file is gone,
// changed or replaced since it was found, or cannot be read (`status`),
// or when the file could not be written.
SavedService SaveComment(const ModOstrevo::FoundServiceFile* file, const std::string& notes);

}  // namespace pellamar
