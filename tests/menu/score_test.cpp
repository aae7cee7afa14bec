// Ranking of new times in the best-time tables, and the time text.
#include "menu/score.h"

#include <gtest/gtest.h>

namespace z8 {
namespace {

std::string name_of(const ScoreEntry& e) {
    return std::string(e.name.begin(), std::find(e.name.begin(), e.name.end(), 0));
}

int new_count(const ScoreTable& t) {
    return static_cast<int>(
        std::count_if(t.begin(), t.end(), [](const ScoreEntry& e) { return e.is_new != 0; }));
}

TEST(TimeText, HoursMinutesSecondsWithTwoDigitsAtLeast) {
    struct Case {
        int32_t seconds;
        const char* text;
    };
    for (Case c :
         {Case{0, "00u00m00s"}, Case{754, "00u12m34s"}, Case{3600, "01u00m00s"},
          Case{3723, "01u02m03s"}, Case{359999, "99u59m59s"}, Case{360000, "100u00m00s"}}) {
        EXPECT_EQ(time_text(c.seconds), c.text) << c.seconds;
    }
    EXPECT_FALSE(time_text(INT32_MIN).empty());
}

TEST(InsertScore, ATimeIsRankedByStageThenTimeThenName) {
    ScoreTables tables = default_score_tables();
    ScoreTable& stage = tables[1];  // 600, 700, ... 1600
    stage[0].is_new = 1;            // an old mark is cleared

    insert_score(stage, "Anna", 750, 0, 300);
    EXPECT_EQ(new_count(stage), 1);
    EXPECT_EQ(name_of(stage[2]), "Anna");
    EXPECT_EQ(stage[2].time, 750);
    EXPECT_EQ(stage[2].money, 300);
    EXPECT_EQ(stage[2].is_new, 1);
    EXPECT_EQ(stage[9].time, 1500);  // the old tenth dropped out

    // Equal time: the smaller name goes first; equal in every key: behind the existing one.
    insert_score(stage, "Aaron", 750, 0, 0);
    EXPECT_EQ(name_of(stage[2]), "Aaron");
    EXPECT_EQ(stage[3].is_new, 0);
    insert_score(stage, "Anna", 750, 0, 0);
    EXPECT_EQ(name_of(stage[3]), "Anna");
    EXPECT_EQ(stage[3].is_new, 0);
    EXPECT_EQ(stage[4].is_new, 1);

    // The overall table ranks further stages first, whatever the time.
    ScoreTable& overall = tables[0];
    insert_score(overall, "Anna", 99999, 6, 0);
    EXPECT_EQ(name_of(overall[2]), "Anna");  // behind Velmar 2600 and Tobrin 2700
    insert_score(overall, "Bert", 1, 5, 0);
    EXPECT_EQ(name_of(overall[3]), "Bert");
}

TEST(InsertScore, ATimeEqualToTheTenthWithAGreaterNameChangesNothing) {
    ScoreTable table = default_score_tables()[2];
    const ScoreTable before = table;
    ASSERT_EQ(name_of(table[9]), "Velmar");
    insert_score(table, "Zed", 1600, 0, 0);
    EXPECT_EQ(table, before);
    EXPECT_EQ(new_count(table), 0);
    insert_score(table, "Zed", 1601, 0, 0);
    EXPECT_EQ(table, before);

    insert_score(table, "Anna", 1600, 0, 0);  // smaller name: it makes the table
    EXPECT_EQ(name_of(table[9]), "Anna");
    EXPECT_EQ(name_of(table[8]), "Hasko");
}

TEST(InsertScore, LongNamesAreCut) {
    ScoreTable table = default_score_tables()[0];
    insert_score(table, std::string(40, 'L'), 1, 9, 0);
    EXPECT_EQ(name_of(table[0]), std::string(31, 'L'));
}

}  // namespace
}  // namespace z8
