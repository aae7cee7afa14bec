// Best-time tables: SCORE.J8R, its temporary copy, and how a new time is ranked.
#include "menu/score.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "menu/savefile.h"
#include "xvga/fileio.h"

namespace z8 {
namespace {

// Ranking: further in the championship first, then the faster time, then the name bytewise.
bool goes_before(const ScoreEntry& a, const ScoreEntry& b) {
    if (a.stage_value != b.stage_value) return a.stage_value > b.stage_value;
    if (a.time != b.time) return a.time < b.time;
    return std::memcmp(a.name.data(), b.name.data(), kNameBytes) < 0;
}

}  // namespace

void clear_new_flags(ScoreTables& tables) {
    for (auto& table : tables)
        for (auto& entry : table) entry.is_new = 0;
}

std::string time_text(int32_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02du%02dm%02ds", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

void load_scores(Menu& menu, std::string_view name) {
    std::vector<uint8_t> buffer(kScoreFileBytes);
    if (name != kScoreFile) {
        // Our own copy of a moment ago: whatever is wrong with it, SCORE.J8R is the fallback.
        if (read_leading(name, buffer) != ReadResult::ok) {
            delete_file(name);
            load_scores(menu, kScoreFile);
            return;
        }
        menu.scores = *parse_score_tables(buffer);
    } else {
        switch (read_save_file(menu, name, buffer, "load_scoredbase")) {
            case SaveLoad::read:
                menu.scores = *parse_score_tables(buffer);
                break;
            case SaveLoad::replace:
                menu.scores = default_score_tables();
                save_scores(menu, name);
                break;
            case SaveLoad::first_unreadable:
                menu.scores = default_score_tables();
                break;
            case SaveLoad::unreadable_again:
                break;
        }
    }
    report_repairs("load_scoredbase", name, repair_scores(menu.scores));
    clear_new_flags(menu.scores);
}

bool save_scores(const Menu& menu, std::string_view name) {
    return write_save_file(menu, name, to_bytes(menu.scores), "save_scoredbase");
}

void insert_score(ScoreTable& table, std::string_view name, int32_t time, int16_t stage_value,
                  int32_t money) {
    std::array<ScoreEntry, kScoreRows + 1> rows;
    for (int i = 0; i < kScoreRows; ++i) {
        rows[static_cast<size_t>(i)] = table[static_cast<size_t>(i)];
        rows[static_cast<size_t>(i)].is_new = 0;
    }
    ScoreEntry& added = rows[kScoreRows];
    added.name = make_name({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    added.time = time;
    added.stage_value = stage_value;
    added.is_new = 1;
    added.money = money;
    // Stable insertion sort: an entry equal in every key to an existing one stays behind it.
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t j = i; j > 0 && goes_before(rows[j], rows[j - 1]); --j)
            std::swap(rows[j], rows[j - 1]);
    std::copy_n(rows.begin(), kScoreRows, table.begin());
}

}  // namespace z8
