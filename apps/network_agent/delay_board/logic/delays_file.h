#pragma once
// The delays file OstrevoDemoras.txt and the zone rows of the delay board,
// without windows: one line a zone, "zone TAB delay TAB CR LF", in board
// order.  The board keeps each row as the text "zone TAB delay TAB" (a row
// read from the file may carry more after its delay); the delay is always
// the text between the row's first and second TAB.
#include <optional>
#include <string>
#include <vector>

#include "core/datetime/adds_datetime.h"
#include "core/files/os_file.h"

namespace demoras {

// "<folder>\OstrevoDemoras.txt" and "<folder>\resources\cargardemoras.wav".
std::string DelaysFilePath(const std::string& programFolder);
std::string SoundFolder(const std::string& programFolder);
inline constexpr const char* kSoundName = "cargardemoras.wav";

// The zones the board always holds (matched without regard to case).
inline constexpr const char* kMecanica = "Mecanica";
inline constexpr const char* kGrua = "Grua";
// The delay of a default row and of an added zone nothing is known of.
inline constexpr const char* kDefaultDelay = "00:00";
inline constexpr const char* kUnknownDelay = "--:--";

// Row texts.  A row without TAB is all zone and has an empty delay.
std::string MakeRow(const std::string& zone, const std::string& delay);
std::string RowZone(const std::string& row);
std::string RowDelay(const std::string& row);

// The board's rows for the file's text, in file order, followed by the
// default "Mecanica" and "Grua" rows when the text names no such zone.
std::vector<std::string> RowsFromText(const std::string& text);
// The file's text for the rows: zone, TAB, delay, TAB, CR LF each.
std::string TextFromRows(const std::vector<std::string>& rows);

// A zone name as typed, made safe for the file: TAB, CR and LF would split
// the row or the line, so each becomes a space.
std::string CleanZoneName(const std::string& typed);

// The delay text moved by `minutes` (+15 or -15): a text that reads as a
// date or time is taken by its time of day, anything else as 00:00.
// Upwards it wraps past 23:59 to 00:00; downwards it stops at 00:00.
// Always "HH:mm".
std::string StepDelay(const std::string& delay, int minutes);

// Minute boundaries crossed from `from` to `to` (negative when `to` is
// earlier); the zero date counts as long ago.
long long MinutesBetween(DateTime from, DateTime to);

// Local time of the file's last write; no value when it cannot be read.
std::optional<DateTime> FileWriteTime(const std::string& suitePath);

// Minutes after which an unchanged text is written again.
inline constexpr long long kRewriteMinutes = 30;

struct SaveOutcome {
  bool written = false;  // the file now holds the new text, just written
  bool skipped = false;  // the text was the same and recent: nothing done
};

// Writes the rows' text over the delays file unless the file already holds
// exactly that text and was written fewer than kRewriteMinutes minutes
// before `now`.  The file is replaced whole through a temporary file, so a
// reader never sees half of it.
SaveOutcome SaveDelaysFile(const std::string& path, const std::vector<std::string>& rows, DateTime now);

// The rows read from the delays file at `path`; `status` tells whether the
// file was there and readable.
std::vector<std::string> LoadDelaysFile(const std::string& path, osfile::ReadStatus& status);

}  // namespace demoras
