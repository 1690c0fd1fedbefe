#pragma once
// The copy of a priced service for the firm Torvesa: one service line in
// "<program folder>\Torvesa\FB\<code><nn>.tvb", nn the first free number
// from 00 (at least two digits); earlier copies are never replaced.
#include <string>
#include <string_view>

#include "suite_data/service_record.h"

namespace pellamar {

// Whether the service's company belongs to the firm (its name, in any case,
// holds "Torvesa").
bool IsTorvesaService(std::string_view company);

// The authorisation code as a file-name part: every character a file name
// cannot hold ("\", "/", ":", "*", "?", '"', "<", ">", "|" and control
// characters) becomes "_", and so does each point of a run of two or more.
std::string TorvesaCodePart(std::string_view code);

// Writes the copy; the path written (suite form), or "" when it could not be.
// The number is taken by making its file whole where no name is there
// (osfile::CreateNew), so two programs copying one code at once get one
// number each, and a link or a FIFO at a name only takes its number.
std::string WriteTorvesaCopy(ServiceRecord& record);

}  // namespace pellamar
