// The best-time tables: their save file and the insertion of a new time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "menu/j8types.h"
#include "menu/mod.h"

namespace z8 {

inline constexpr std::string_view kScoreFile = "SCORE.J8R";
// Kept while the main menu shows a temporary entry in the score screen.
inline constexpr std::string_view kScoreTempFile = "SCORE.TMP";

// A duration as hours, minutes and seconds, each at least two digits: 754 gives "00u12m34s".
std::string time_text(int32_t seconds);

// `name` is SCORE.J8R or SCORE.TMP. A missing or short SCORE.J8R is replaced by the default
// tables (one that cannot be read is kept, see savefile.h); a SCORE.TMP that cannot be used is
// deleted and SCORE.J8R loaded instead. Every `new` flag is cleared afterwards.
// Marks no entry as the one added last.
void clear_new_flags(ScoreTables& tables);

void load_scores(Menu& menu, std::string_view name = kScoreFile);
bool save_scores(const Menu& menu, std::string_view name = kScoreFile);

// Enters a time into a table of ten (best first), marking it new; a time that does not make
// the table leaves it unchanged with nothing marked.
void insert_score(ScoreTable& table, std::string_view name, int32_t time, int16_t stage_value,
                  int32_t money);

}  // namespace z8
