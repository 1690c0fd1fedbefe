/*
 * Hands the pattern test to AddsVar::Var_Like as owned strings, text first, pattern second.
 */
#include "apps/reports_admin/logic/like_match.h"

#include <string>

#include "core/text/adds_var.h"

namespace pellamar {

bool LikeMatch(std::string_view text, std::string_view pattern) {
  return AddsVar::Var_Like(std::string(text), std::string(pattern));
}

}  // namespace pellamar
