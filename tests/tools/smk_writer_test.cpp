// Movies from our Smacker writer decoded by ffmpeg (the reference) and by our decoder: the same
// palette indices in every frame and the same audio samples.
#include "demo/smk_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "demo/smk_patterns.h"
#include "res/smacker.h"
#include "support/peer_tool.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

using namespace demo;

// Runs each entry of kCases through write_smk and checks the resulting movie in two independent
// ways. Generated frames and sound are encoded to bytes in memory; open_smacker reads those bytes
// directly, while ffmpeg reads them from a temporary directory and writes raw video and audio
// files there. Both decodings have to agree with each other and with the generated source.
// Pictures and palettes are compared in step with decode_next_frame, and the sound is compared
// once the last frame has been taken.
struct Case {
    uint32_t seed;
    int width, height, frames;
    int channels, bits;  // channels 0: no sound
    int32_t rate;        // sample rate
    int32_t rate_field;
};

// Sizes that are not multiples of four leave a rest outside the whole 4x4 blocks: 50x38 leaves two
// columns and two rows, 161x99 one column and three rows. The 4x4 movie is a single block per
// frame.
constexpr Case kCases[] = {
    {1, 64, 48, 6, 1, 16, 22050, 100},    {2, 50, 38, 5, 2, 16, 22050, -6667},
    {3, 37, 21, 4, 1, 8, 11025, 66},      {4, 120, 64, 8, 2, 8, 22050, 40},
    {5, 4, 4, 3, 2, 16, 44100, 33},       {6, 161, 99, 7, 0, 16, 0, 50},
    {7, 96, 80, 10, 1, 16, 8000, -10000},
};

std::vector<uint8_t> read_all(const std::filesystem::path& p) {
    const std::string s = test::read_text(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

TEST(SmkWriterAgainstFfmpeg, SameIndicesAndSamples) {
    Z8_NEED_PROGRAM("ffmpeg");
    for (const Case& c : kCases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        test::TempDir dir;
        const auto frames = pattern_frames(c.seed, c.width, c.height, c.frames);
        SmkAudio audio;
        if (c.channels) {
            audio.channels = c.channels;
            audio.bits = c.bits;
            audio.rate = c.rate;
            // The requested length is a fifth of the sample rate, for example 4410 at 22050 Hz.
            audio.samples = pattern_sound(c.seed, static_cast<size_t>(c.rate) / 5, c.channels);
        }
        SmkStats stats;
        const auto file = write_smk({c.width, c.height, c.rate_field, false}, frames,
                                    c.channels ? &audio : nullptr, &stats);
        if (c.width >= 32) {  // big enough for every kind of block and escape
            for (uint64_t n : stats.blocks) EXPECT_GT(n, 0u);
            for (uint64_t n : stats.escapes) EXPECT_GT(n, 0u);
        }
        EXPECT_GT(stats.palette_skips, 0u);
        EXPECT_GT(stats.palette_copies, 0u);
        EXPECT_GT(stats.palette_colours, 0u);
        // Sound is spread over the whole movie, one chunk for each frame, and a silent movie has
        // none.
        EXPECT_EQ(stats.audio_chunks, c.channels ? frames.size() : 0u);
        const auto movie_path = dir / "m.smk";
        test::write_bytes(movie_path, file);

        const auto video_path = dir / "v.raw";
        ASSERT_TRUE(run("ffmpeg -v error -y -i " + movie_path.string() +
                        " -map 0:v -f rawvideo -pix_fmt pal8 " + video_path.string()));
        const auto ff_video = read_all(video_path);
        const size_t area = static_cast<size_t>(c.width) * c.height;
        // With pal8, ffmpeg writes each frame as one index byte per pixel followed by 256 palette
        // entries of four bytes. A 64x48 frame therefore takes 3072 + 1024 = 4096 bytes.
        ASSERT_EQ(ff_video.size(), (area + 1024) * frames.size());

        auto movie = open_smacker(file);
        ASSERT_TRUE(movie);
        const int block_w = c.width / 4 * 4, block_h = c.height / 4 * 4;
        for (size_t f = 0; f < frames.size(); ++f) {
            ASSERT_TRUE(decode_next_frame(*movie)) << f;
            const uint8_t* ff = ff_video.data() + f * (area + 1024);
            // Only the whole blocks are coded; what lies right and below them is ffmpeg's own.
            for (int y = 0; y < block_h; ++y) {
                for (int x = 0; x < block_w; ++x) {
                    const size_t at = static_cast<size_t>(y) * c.width + x;
                    // Comparing with the source as well as with ffmpeg catches a writer error that
                    // both decoders would reproduce alike.
                    ASSERT_EQ(movie->frame[at], frames[f].pixels[at]) << f << " " << x << "," << y;
                    ASSERT_EQ(movie->frame[at], ff[at]) << f << " " << x << "," << y;
                }
            }
            // ffmpeg widens six bits as (v << 2) | (v >> 4) and writes B, G, R, A.
            for (int i = 0; i < 256; ++i) {
                for (int k = 0; k < 3; ++k) {
                    const int v = movie->palette[i * 3 + k] >> 2;
                    ASSERT_EQ(v, frames[f].palette[i * 3 + k] >> 2);
                    // The 2 - k turns R, G, B into ffmpeg's B, G, R order. A six-bit 32 becomes
                    // 128 | 2 = 130, and 63 becomes 255.
                    ASSERT_EQ(ff[area + i * 4 + 2 - k], (v << 2) | (v >> 4)) << f << " " << i;
                }
            }
        }
        EXPECT_FALSE(decode_next_frame(*movie));

        auto ours = decode_audio(*movie);
        if (!c.channels) {
            // The loop must go on here, because ffmpeg's -map 0:a fails on a movie without an
            // audio stream.
            EXPECT_FALSE(ours);
            continue;
        }
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->rate, c.rate);
        EXPECT_EQ(ours->channels, c.channels);
        const auto audio_path = dir / "a.raw";
        ASSERT_TRUE(run("ffmpeg -v error -y -i " + movie_path.string() +
                        " -map 0:a -f s16le -acodec pcm_s16le " + audio_path.string()));
        const auto ff_audio = read_all(audio_path);
        // s16le takes two bytes per sample, also for the 8-bit movies, which ffmpeg widens.
        ASSERT_EQ(ff_audio.size(), ours->samples.size() * 2);
        ASSERT_EQ(ours->samples.size(), audio.samples.size());
        for (size_t i = 0; i < ours->samples.size(); ++i) {
            const auto ff = static_cast<int16_t>(ff_audio[2 * i] | (ff_audio[2 * i + 1] << 8));
            // An 8-bit movie keeps just the high byte of each source sample, so 0x12F7 is expected
            // back as 0x1200 and -1 as -256.
            const int16_t source =
                c.bits == 16
                    ? audio.samples[i]
                    : static_cast<int16_t>(static_cast<uint16_t>(audio.samples[i]) & 0xFF00);
            ASSERT_EQ(ours->samples[i], ff) << i;
            ASSERT_EQ(ours->samples[i], source) << i;
        }
    }
}

}  // namespace
}  // namespace z8
