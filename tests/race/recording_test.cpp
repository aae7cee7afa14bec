// The race recording: its text form read and written, and the tape that records and replays.
#include <gtest/gtest.h>

#include <string>

#include "race/replay.h"

namespace z8 {
namespace {

// Hands over the text's bytes with their length, so no closing zero is part of the input.
RecordingRead read(const std::string& text) {
    return parse_recording({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// An empty wheel means the tick had no analog wheel, which differs from a wheel at 0: the first
// writes a run as "1 a", the second as "1 a w0".
TickInput tick(bool left, bool accelerate, bool escape, std::optional<int32_t> wheel = {}) {
    TickInput t;
    t.drive.left = left;
    t.drive.accelerate = accelerate;
    t.drive.analog_wheel = wheel;
    t.keys.escape = escape;
    return t;
}

TEST(RaceRecording, WritesRunsAndReadsThemBack) {
    RaceRecording r;
    r.seed = 4242;
    r.stage = 3;
    r.autopilot = "fast";
    // Equal neighbours become one run: two idle ticks give "2 -", three with left and accelerate
    // give "3 la". The wheel is part of the comparison, so the ticks at 0 and 28 stay apart
    // although their keys agree. The last tick gets its other flags just below and comes out as
    // "rbe5q".
    r.ticks = {tick(false, false, false),    tick(false, false, false), tick(true, true, false),
               tick(true, true, false),      tick(true, true, false),   tick(false, true, false, 0),
               tick(false, true, false, 28), tick(false, false, true)};
    r.ticks[7].keys.f5 = r.ticks[7].keys.quit = true;
    r.ticks[7].drive.right = r.ticks[7].drive.brake = true;
    // The leading zeros must be written: the end line holds 16 hex digits, and a shorter one is
    // refused when read.
    r.final_hash = 0x00f1e2d3c4b5a697ull;
    const std::string text = format_recording(r);
    EXPECT_EQ(text,
              "z8avire race recording 1\nseed 4242\nstage 3\nautopilot fast\n"
              "2 -\n3 la\n1 a w0\n1 a w28\n1 rbe5q\nend 00f1e2d3c4b5a697\n");
    const RecordingRead back = read(text);
    ASSERT_TRUE(back.recording) << back.error;
    EXPECT_EQ(back.recording->seed, 4242u);
    EXPECT_EQ(back.recording->stage, 3);
    EXPECT_EQ(back.recording->autopilot, "fast");
    EXPECT_EQ(back.recording->final_hash, r.final_hash);
    ASSERT_EQ(back.recording->ticks.size(), r.ticks.size());
    for (size_t i = 0; i < r.ticks.size(); ++i)
        EXPECT_TRUE(same_input(back.recording->ticks[i], r.ticks[i])) << i;

    // Windows line ends, no autopilot, no end line.
    const RecordingRead crlf = read("z8avire race recording 1\r\nstage 0\r\nseed 1\r\n3 b\r\n");
    // The stage stands before the seed in this text, so the reader takes the two in either order.
    ASSERT_TRUE(crlf.recording) << crlf.error;
    EXPECT_EQ(crlf.recording->autopilot, "");
    EXPECT_FALSE(crlf.recording->final_hash);
    EXPECT_EQ(crlf.recording->ticks.size(), 3u);
}

// The race's seconds, the world's hash each second and the hand-off record's values go with the
// input: runs break where the second changes and at each hash.
TEST(RaceRecording, SecondsHashesAndTheRaceRecordRoundTrip) {
    RaceRecording r;
    r.seed = 7;
    r.stage = 4;
    RaceInfo info = race_info_defaults();
    info.stage = 4;
    info.money = 2250;
    info.position = 2;
    // The grid line is the player's place followed by these five, "2 1 3 4 5 6", so together they
    // use each place from 1 to 6 once.
    info.racer_position = {1, 3, 4, 5, 6};
    info.horizon = 1;
    info.control_device = 2;
    record_race_info(r, info);
    for (int k = 0; k < 5; ++k) {
        r.ticks.push_back(tick(false, true, false));
        // The driving input is the same in all five ticks, so the split into "3 a" and "2 a" comes
        // from the change of second and the hash, which both fall after the third tick.
        r.ticks.back().second = k < 3 ? 0 : 1;
    }
    // 3 is the number of ticks before the hash, so its line follows the run that brings the total
    // to 3 and precedes the new clock line.
    r.checkpoints = {{3, 0xabcull}};
    r.final_hash = 1;
    const std::string text = format_recording(r);
    EXPECT_EQ(text,
              "z8avire race recording 1\nseed 7\nstage 4\nmoney 2250\ngrid 2 1 3 4 5 6\n"
              "horizon 1\ndetail 1\ncontrol 2\nclock 0\n3 a\nhash 0000000000000abc\nclock 1\n"
              "2 a\nend 0000000000000001\n");
    const RecordingRead back = read(text);
    ASSERT_TRUE(back.recording) << back.error;
    EXPECT_EQ(back.recording->checkpoints, r.checkpoints);
    ASSERT_EQ(back.recording->ticks.size(), 5u);
    EXPECT_EQ(back.recording->ticks[2].second, 0);
    EXPECT_EQ(back.recording->ticks[3].second, 1);
    RaceInfo again = recorded_race_info(*back.recording);
    EXPECT_EQ(again.money, 2250);
    EXPECT_EQ(again.position, 2);
    EXPECT_EQ(again.racer_position, info.racer_position);
    EXPECT_EQ(again.horizon, 1);
    // Not set above: this 1 comes from the defaults and went through the recording.
    EXPECT_EQ(again.detail, 1);
    EXPECT_EQ(again.control_device, 2);
    // Without them, the record's defaults; without clock lines, no seconds.
    const RecordingRead old = read("z8avire race recording 1\nseed 1\nstage 0\n2 a\n");
    ASSERT_TRUE(old.recording);
    EXPECT_EQ(recorded_race_info(*old.recording), race_info_defaults());
    EXPECT_FALSE(old.recording->ticks[0].second);
}

TEST(RaceRecording, DamagedFilesAreRefusedWithTheLine) {
    const std::string head = "z8avire race recording 1\nseed 1\nstage 0\n";
    const struct {
        std::string text, error;
    } cases[] = {
        {"", "line 0: not a race recording"},
        {"z8avire race recording 2\nseed 1\nstage 0\n", "line 1: not a race recording"},
        {"z8avire race recording 1\nseed 1\n5 a\n", "line 3: no seed or stage"},
        {"z8avire race recording 1\nseed -1\nstage 0\n", "line 2: bad seed"},
        {"z8avire race recording 1\nseed 4294967296\nstage 0\n", "line 2: bad seed"},
        {"z8avire race recording 1\nseed 1\nstage 6\n", "line 3: bad stage"},
        {"z8avire race recording 1\nseed 1\nseed 2\nstage 0\n", "line 3: unexpected line"},
        {head + "0 a\n", "line 4: bad tick count"},
        {head + "2 ax\n", "line 4: unknown flag 'x'"},
        {head + "2 aa\n", "line 4: flag 'a' twice"},
        {head + "2\n", "line 4: a run is COUNT FLAGS [wWHEEL]"},
        {head + "2 a  w3\n", "line 4: a run is COUNT FLAGS [wWHEEL]"},
        {head + "2 a w29\n", "line 4: bad wheel"},
        {head + "2 a w-1\n", "line 4: bad wheel"},
        {head + "2 a w\n", "line 4: bad wheel"},
        {head + "1048576 a\n1 b\n", "line 5: too many ticks"},
        {head + "99999999999999999999 a\n", "line 4: bad tick count"},
        {head + "end 0123\n", "line 4: bad end hash"},
        {head + "end 0123456789abcdef\n1 a\n", "line 5: text after the end line"},
        {head + "steer left\n", "line 4: unexpected line"},
        {head + "clock 5\n1 a\nclock 4\n", "line 6: bad clock"},
        {head + "clock -1\n", "line 4: bad clock"},
        {head + "1 a\nhash 1\n", "line 5: bad hash"},
        {head + "1 a\nhash 0000000000000001\nhash 0000000000000002\n",
         "line 6: two hashes at one tick"},
        {head + "grid 1 2 3 4 5\n", "line 4: unexpected line"},
        {head + "grid 1 2 3 4 5 7\n", "line 4: bad grid"},
        {head + "money -5\n", "line 4: bad money"},
        {head + "horizon 1\nhorizon 1\n", "line 5: bad horizon"},
    };
    for (const auto& c : cases) {
        const RecordingRead r = read(c.text);
        // A refused file gives no recording at all, not the ticks read up to the error.
        EXPECT_FALSE(r.recording) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    // The largest recording is held.
    const RecordingRead full = read(head + "1048575 a\n1 b\n");
    // 1048575 and 1 make 1048576, the limit itself. The row above with 1048576 and 1 is one past
    // it, and its error names the second run's line.
    ASSERT_TRUE(full.recording) << full.error;
    EXPECT_EQ(full.recording->ticks.size(), kMaxRecordedTicks);
}

TEST(InputTape, RecordsEachTickAndReplaysItThenNothing) {
    InputTape tape;
    const RaceKeys escape{.escape = true};
    DriveInput gas;
    gas.accelerate = true;
    EXPECT_TRUE(tape.begin_tick(escape).escape);  // off: the live input passes
    EXPECT_TRUE(tape.drive(gas).accelerate);
    EXPECT_TRUE(tape.ticks().empty());

    tape.record();
    // begin_tick opens a tick with its keys and drive then fills in that tick's driving, so the
    // order of the two calls matters.
    tape.begin_tick({});
    tape.drive(gas);
    tape.begin_tick(escape);  // no driving input in this tick (the player had no control)
    ASSERT_EQ(tape.ticks().size(), 2u);
    EXPECT_TRUE(same_input(tape.ticks()[0], TickInput{gas, {}}));
    // A tick without a drive call is stored with default driving, so it keeps its place and later
    // ticks do not shift.
    EXPECT_TRUE(same_input(tape.ticks()[1], TickInput{{}, escape}));

    InputTape player;
    player.replay(tape.ticks());
    EXPECT_TRUE(player.replaying());
    EXPECT_FALSE(player.begin_tick(escape).escape);  // the live keys do not count
    EXPECT_TRUE(player.drive({}).accelerate);
    EXPECT_TRUE(player.begin_tick({}).escape);
    // The second recorded tick has no driving, and the live accelerate must not fill the gap.
    EXPECT_FALSE(player.drive(gas).accelerate);
    // Running out does not hand control back to the live input: keys and driving stay empty.
    EXPECT_FALSE(player.begin_tick(escape).escape);  // past the end
    EXPECT_FALSE(player.drive(gas).accelerate);
}

}  // namespace
}  // namespace z8
