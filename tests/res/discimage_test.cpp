// Unpacking of CD images: images made by xorriso (cooked, and raw copies in modes 1 and 2) and
// hand-built images for the damaged and hostile cases.
#include "res/discimage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "demo/raw_image.h"
#include "res/archive.h"
#include "support/peer_tool.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

namespace fs = std::filesystem;
using demo::RawMode;
using test::read_bytes;
using test::TempDir;
using test::write_bytes;

std::vector<uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// A linear congruential generator gives the bytes, so the same size and seed give the same content
// and a test can recompute what it expects. Bits 16 to 23 of the state are taken because the low
// bits of such a generator repeat after a few steps.
std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

// Every file of a folder with its content, by name; the cache's own note is left out.
std::map<std::string, std::vector<uint8_t>> folder_files(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    // A folder that does not exist counts as one without files; directory_iterator would throw on
    // it.
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().filename() == kCacheSourceName) continue;
        // A subfolder gets an entry of its own with a fixed text, so an unexpected folder makes a
        // comparison fail instead of going unnoticed.
        files[e.path().filename().string()] =
            e.is_regular_file() ? read_bytes(e.path()) : bytes_of("<folder>");
    }
    return files;
}

// Builds one ISO 9660 directory record: its own length at byte 0, the first sector at 2, the data
// length at 10, the flags at 25 (2 marks a directory) and the identifier from 33 on, its length at
// 32. The big-endian copies of the numbers, at 6 and 14, stay zero.
std::vector<uint8_t> dir_record(std::string_view id, uint32_t sector, uint32_t length,
                                uint8_t flags = 0) {
    // The fixed 33 bytes make the sum odd when the identifier has an even length, and then one
    // zero byte is added: "FILE.TXT;1" has 10 bytes and gives 33 + 10 + 1 = 44, "X" gives 34 with
    // no padding.
    size_t size = 33 + id.size() + (id.size() % 2 == 0 ? 1 : 0);  // padded to an even length
    std::vector<uint8_t> r(size, 0);
    // The length must fit one byte, so an identifier may have at most 221 bytes. With 222 the size
    // would be 256 and be stored as 0, which in a directory means that the rest of the sector is
    // padding.
    r[0] = static_cast<uint8_t>(size);
    put_u32(&r[2], sector);
    put_u32(&r[10], length);
    r[25] = flags;
    r[32] = static_cast<uint8_t>(id.size());
    std::copy(id.begin(), id.end(), r.begin() + 33);
    return r;
}

// A cooked ISO image built in memory: file data first, then the root directory, then sector 16.
class IsoBuilder {
  public:
    // Sectors 0 to 15 are the system area, 16 is filled in by build() and 17 stays zero, so the
    // first data added lands in sector 18.
    IsoBuilder() : image_(18 * kSectorBytes, 0) {}

    // Returns the sector where the data starts. That is the current size in sectors, as image_ is
    // a whole number of sectors between calls. Empty data adds nothing, so the next data gets the
    // same sector number.
    uint32_t add_data(const std::vector<uint8_t>& data) {
        auto sector = static_cast<uint32_t>(image_.size() / kSectorBytes);
        image_.insert(image_.end(), data.begin(), data.end());
        // Rounds up to a whole sector: 5000 bytes added to a new builder fill sectors 18 and 19
        // and 904 bytes of sector 20, and the rest of sector 20 becomes zeros.
        image_.resize((image_.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes, 0);
        return sector;
    }
    // Directory order is the order of these calls, which the tests use to place the marker file
    // before or after others.
    uint32_t add_file(std::string_view id, const std::vector<uint8_t>& data) {
        uint32_t sector = add_data(data);
        add_record(dir_record(id, sector, static_cast<uint32_t>(data.size())));
        return sector;
    }
    // Records go into the current directory sector; next_sector() starts a new one.
    void add_record(const std::vector<uint8_t>& record) {
        // A directory record may not cross a sector boundary. With 2030 bytes used, a record of 44
        // would end at 2074, so it moves to the next sector; a record that ends exactly at 2048
        // still fits.
        if (directory_.size() % kSectorBytes + record.size() > kSectorBytes) next_sector();
        directory_.insert(directory_.end(), record.begin(), record.end());
    }
    void next_sector() {
        // Grows by at least one byte and up to a whole sector: from 100 bytes to 2048, but from
        // 2048 to 4096, which leaves a sector of zeros when the directory already ends on a
        // boundary.
        directory_.resize((directory_.size() / kSectorBytes + 1) * kSectorBytes, 0);
    }
    // Replaces the records gathered so far and skips the layout rules of add_record(), for
    // directories that are malformed on purpose.
    void set_raw_directory(std::vector<uint8_t> bytes) { directory_ = std::move(bytes); }

    // The image, with the root directory's length as given or the directory's size.
    std::vector<uint8_t> build(std::optional<uint32_t> root_length = std::nullopt) {
        // Works on a copy, so a builder can be built, given more records and built again; each
        // image then has its root directory right after the file data known at that time.
        std::vector<uint8_t> image = image_;
        auto root_sector = static_cast<uint32_t>(image.size() / kSectorBytes);
        // A given length changes just the number in the descriptor. The directory bytes are stored
        // in full either way, so a shorter value cuts records and a larger one claims data that
        // the directory does not have.
        uint32_t length = root_length.value_or(static_cast<uint32_t>(directory_.size()));
        image.insert(image.end(), directory_.begin(), directory_.end());
        image.resize((image.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes, 0);
        // Taken after the insert and the resize above, since both may move the vector's storage.
        uint8_t* pvd = &image[16 * kSectorBytes];
        pvd[0] = 1;
        std::copy_n("CD001", 5, pvd + 1);
        pvd[6] = 1;
        // The root's identifier is a single zero byte, so the view needs its explicit length; made
        // from the plain literal it would be empty. The record is then 33 + 1 = 34 bytes, just the
        // room the descriptor has for it at byte 156.
        auto root = dir_record(std::string_view("\0", 1), root_sector, length, 2);
        std::copy(root.begin(), root.begin() + 34, pvd + 156);
        return image;
    }

  private:
    // Starts with the 18 reserved sectors and is kept padded to whole sectors; sector numbers are
    // derived from its size.
    std::vector<uint8_t> image_;
    // Not padded at the end until build() copies it, because its exact size is the root
    // directory's length by default.
    std::vector<uint8_t> directory_;
};

// Gives each test its own temporary folder. The unpack() helpers keep the standard error output of
// the last call in err_, so a test that wants to check it must do so before the next call.
class DiscImageTest : public ::testing::Test {
  protected:
    fs::path cache() const { return dir_ / "cache"; }

    // Unpacks with stderr captured into err_.
    std::optional<std::string> unpack(const fs::path& image, const fs::path& cache_dir) {
        ::testing::internal::CaptureStderr();
        // Nothing may return between starting and ending the capture: GoogleTest allows one
        // capture of stderr at a time and aborts on a second.
        auto result = unpack_disc_image(image, cache_dir);
        err_ = ::testing::internal::GetCapturedStderr();
        return result;
    }
    std::optional<std::string> unpack(const fs::path& image) { return unpack(image, cache()); }

    fs::path write_image(const std::string& name, const std::vector<uint8_t>& bytes) {
        write_bytes(dir_ / name, bytes);
        return dir_ / name;
    }

    // Everything in the test's folder except the image files themselves.
    std::vector<std::string> written_paths() const {
        std::vector<std::string> paths;
        for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
            // Files with these two extensions are passed over wherever they lie, so a test that
            // relies on this list must not put such names inside its CD image. Folders are listed
            // too, so an empty result also means that no cache folder was created.
            std::string ext = e.path().extension().string();
            if (ext != ".iso" && ext != ".bin") paths.push_back(e.path().string());
        }
        return paths;
    }

    TempDir dir_;
    std::string err_;
};

void make_iso(const fs::path& folder, const fs::path& iso, const std::string& options = "") {
    // The paths stand between single quotes for the shell and so must not contain one themselves.
    // The options are passed unquoted, so one string can carry several.
    std::string cmd = "xorriso -as mkisofs -quiet " + options + " -V DEMO -o '" + iso.string() +
                      "' '" + folder.string() + "' 2>/dev/null";
    // On failure this leaves make_iso() alone; the calling test carries on with its next
    // statement.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

uint32_t root_directory_length(const std::vector<uint8_t>& iso) {
    // The root's record starts at byte 156 of the descriptor and its length field at byte 10 of
    // the record: 156 + 10 = 166.
    return ByteCursor::get_u32(iso, 16 * kSectorBytes + 166);
}

// Checks the whole path with images from an independent program: the same files as cooked, mode 1
// and mode 2 images must give the source folder back byte for byte, and a finished cache must do
// without its image.
TEST_F(DiscImageTest, XorrisoImagesUnpackToIdenticalFiles) {
    Z8_NEED_PROGRAM("xorriso");
    fs::path src = dir_ / "src";
    fs::create_directories(src);
    write_bytes(src / "J8MENU.DAT", pattern(3000, 1));
    write_bytes(src / "EMPTY.DAT", {});
    write_bytes(src / "BIG.BIN", pattern(700 * 2048 + 77, 2));  // spans many sectors and chunks
    write_bytes(src / "README", bytes_of("no extension"));
    for (int i = 0; i < 150; ++i) {  // enough names for a root directory of several sectors
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        // The sizes run from 0 (i = 0) to 4995 (i = 135) and start over at 32 (i = 136), so there
        // are empty files, files below one sector and files that need two or three.
        write_bytes(src / name, pattern(static_cast<size_t>(i * 37 % 5000), 100 + i));
    }
    const auto expected = folder_files(src);
    make_iso(src, dir_ / "game.iso");
    auto iso = read_bytes(dir_ / "game.iso");
    // Guards the test itself: if the directory had two sectors or fewer, walking from sector to
    // sector would hardly be tried.
    ASSERT_GT(root_directory_length(iso), 2 * kSectorBytes);

    ASSERT_FALSE(demo::convert_to_raw_image(dir_ / "game.iso", dir_ / "mode1.bin", RawMode::mode1));
    write_bytes(dir_ / "mode2.bin", demo::make_raw_image(iso, RawMode::mode2_form1));

    for (const char* image : {"game.iso", "mode1.bin", "mode2.bin"}) {
        SCOPED_TRACE(image);
        fs::path cache_dir = dir_ / (std::string("cache-") + image);
        auto error = unpack(dir_ / image, cache_dir);
        ASSERT_FALSE(error) << *error;
        // 154 is the 150 numbered files and the four written before them. The text is compared in
        // full, so any further message on stderr fails the test.
        EXPECT_EQ(err_, "unpacking " + (dir_ / image).string() + " into " + cache_dir.string() +
                            " (once)\nunpacked 154 files\n");
        EXPECT_TRUE(folder_files(cache_dir) == expected);

        // The second start finds the marker and reads nothing: the image is gone by now.
        fs::remove(dir_ / image);
        error = unpack(dir_ / image, cache_dir);
        EXPECT_FALSE(error) << *error;
        EXPECT_EQ(err_, "");
    }
}

TEST_F(DiscImageTest, LowerCaseNamesAreNotUnpackedAgain) {
    Z8_NEED_PROGRAM("xorriso");
    fs::path src = dir_ / "src";
    fs::create_directories(src);
    write_bytes(src / "j8menu.dat", bytes_of("menu"));
    write_bytes(src / "j8mrcs.ind", bytes_of("index"));
    make_iso(src, dir_ / "lower.iso", "-allow-lowercase");

    ASSERT_FALSE(unpack(dir_ / "lower.iso"));
    EXPECT_TRUE(folder_files(cache()) == folder_files(src));
    fs::remove(dir_ / "lower.iso");
    // The image is gone, so this succeeds only if the marker is recognised under its lower-case
    // name.
    EXPECT_FALSE(unpack(dir_ / "lower.iso"));
    EXPECT_EQ(err_, "");
}

// The image formats one hand-built image is stored in; the format is found from the content,
// whatever the extension says.
struct Format {
    const char* file;
    std::optional<RawMode> raw;
};
constexpr Format kFormats[] = {{"cooked.iso", std::nullopt},
                               {"cooked.bin", std::nullopt},
                               {"mode1.iso", RawMode::mode1},
                               {"mode2.bin", RawMode::mode2_form1}};

// Gives the cooked bytes back unchanged or wraps them in raw sectors, so one hand-built image
// serves all the formats.
std::vector<uint8_t> stored(const std::vector<uint8_t>& cooked, const Format& format) {
    return format.raw ? demo::make_raw_image(cooked, *format.raw) : cooked;
}

TEST_F(DiscImageTest, IdentifiersCountsAndDirectorySectors) {
    IsoBuilder b;
    // Identifiers of one byte, 0 and 1, stand for the directory itself and its parent. Like SUBDIR
    // they carry the directory flag, and none of the three may show up among the files. 6144 is
    // the final size of this directory: three calls of next_sector() make three sectors.
    b.add_record(dir_record(std::string_view("\0", 1), 18, 6144, 2));
    b.add_record(dir_record(std::string_view("\1", 1), 18, 6144, 2));
    b.add_record(dir_record("SUBDIR", 30, 2048, 2));
    b.add_file("FILE.TXT;1", bytes_of("file"));
    b.add_file("NAME.;1", bytes_of("name"));
    b.next_sector();  // the rest of the first sector is zero padding
    b.add_file("PLAIN", bytes_of("plain"));
    b.add_file("EMPTY.DAT;1", {});
    b.add_record(dir_record("", 40, 10));  // no identifier: skipped
    b.next_sector();
    // A name of the image that begins with a dot is an ordinary file and must arrive like the
    // others, even though the cache's own files have such names.
    b.add_file(".UNPACK.TMP;1", bytes_of("not our temporary"));
    b.add_file("J8MENU.DAT;1", pattern(2 * 2048 + 5, 9));
    b.next_sector();
    const auto cooked = b.build();
    const std::map<std::string, std::vector<uint8_t>> expected = {
        {"FILE.TXT", bytes_of("file")},
        {"NAME", bytes_of("name")},
        {"PLAIN", bytes_of("plain")},
        {"EMPTY.DAT", {}},
        {".UNPACK.TMP", bytes_of("not our temporary")},
        {"J8MENU.DAT", pattern(2 * 2048 + 5, 9)}};

    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.file);
        fs::path cache_dir = dir_ / (std::string("cache-") + format.file);
        auto error = unpack(write_image(format.file, stored(cooked, format)), cache_dir);
        ASSERT_FALSE(error) << *error;
        EXPECT_NE(err_.find("unpacked 6 files\n"), std::string::npos) << err_;
        EXPECT_TRUE(folder_files(cache_dir) == expected);
    }
}

TEST_F(DiscImageTest, RawSectorWithoutSyncReadsAsZeros) {
    IsoBuilder b;
    const auto data = pattern(3 * 2048, 5);
    uint32_t sector = b.add_file("DATA.BIN;1", data);
    auto raw = demo::make_raw_image(b.build(), RawMode::mode1);
    // A raw sector opens with 12 sync bytes, and byte 3 lies among them. The file has three
    // sectors, so sector + 1 is its middle one.
    raw[(sector + 1) * kRawSectorBytes + 3] = 0x12;  // breaks the middle sector's sync pattern

    ASSERT_FALSE(unpack(write_image("damaged.bin", raw)));
    auto want = data;
    // The middle sector holds bytes 2048 to 4095 of the file. They must come back as zeros while
    // unpacking still succeeds and the sectors on both sides keep their content.
    std::fill(want.begin() + 2048, want.begin() + 4096, 0);
    EXPECT_EQ(read_bytes(cache() / "DATA.BIN"), want);
}

TEST_F(DiscImageTest, HostileNamesWriteNothingAnywhere) {
    const std::string absolute = (dir_ / "ABS.TXT").string();
    // Some of these turn bad only after the version and one trailing dot are cut: ";1" and ".;1"
    // leave nothing, "...;1" leaves "..". Identifiers with zero bytes need an explicit length. Two
    // zero bytes are not the one-byte identifier of the directory itself, so they count as a name.
    const std::string cases[] = {";1",
                                 ".;1",
                                 ".",
                                 "..",
                                 "...;1",
                                 "../ESCAPE.TXT;1",
                                 "..\\ESCAPE.TXT;1",
                                 "SUB/INNER.TXT",
                                 absolute,
                                 std::string("A\0B.TXT;1", 9),
                                 std::string("\0\0", 2),
                                 "A\x01"
                                 "B.TXT",
                                 "TAB\tNAME",
                                 "DEL\x7F",
                                 "LF\n;1"};
    for (const std::string& id : cases) {
        SCOPED_TRACE(::testing::PrintToString(id));
        IsoBuilder b;
        b.add_file("J8MENU.DAT;1", bytes_of("marker"));  // valid names first: still not written
        b.add_file("OK.TXT;1", bytes_of("ok"));
        b.add_file(id, bytes_of("hostile"));
        b.add_file("LATE.TXT;1", bytes_of("late"));
        fs::path image = write_image("hostile.iso", b.build());

        auto error = unpack(image);
        ASSERT_TRUE(error);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(error->rfind(image.string() + ": unsafe file name in the CD image: ", 0), 0u)
            << *error;
        // One of the identifiers contains a line feed; the message must stay on one line and so
        // cannot quote it as it is.
        EXPECT_EQ(error->find('\n'), std::string::npos);
        EXPECT_EQ(written_paths(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "ESCAPE.TXT"));
        EXPECT_EQ(err_, "");
    }
}

TEST_F(DiscImageTest, MalformedDirectoriesAreRejectedBeforeWriting) {
    auto good = dir_record("GOOD.TXT;1", 0, 0);
    auto short_record = dir_record("X", 0, 0);
    short_record[0] = 20;  // shorter than the fixed part of a record
    auto long_name = dir_record("NAME.TXT;1", 0, 0);
    long_name[32] = 40;  // identifier runs past the record's end
    auto cut = dir_record("CUT.TXT;1", 0, 0);

    // The good record has 44 bytes and CUT.TXT;1 has 42. A root length of 44 + 20 ends inside the
    // second record's fixed 33 bytes; 44 + 36 keeps these but only 3 of the 9 identifier bytes. In
    // the long_name case the identifier would end at 33 + 40 = 73, beyond its record of 44.
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> records;
        std::optional<uint32_t> root_length;  // cut the directory data short
    } cases[] = {
        {"record of 20 bytes", {good, short_record}, std::nullopt},
        {"identifier past the record", {good, long_name}, std::nullopt},
        {"record cut by the directory's end", {good, cut}, static_cast<uint32_t>(good.size() + 20)},
        {"identifier cut by the directory's end",
         {good, cut},
         static_cast<uint32_t>(good.size() + 36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> directory;
        for (const auto& r : c.records) directory.insert(directory.end(), r.begin(), r.end());
        // Zeros up to the sector's end read as padding, so the damaged record is the one reason
        // for the refusal.
        directory.resize(2048, 0);
        IsoBuilder b;
        b.set_raw_directory(directory);
        fs::path image = write_image("bad.iso", b.build(c.root_length));
        auto error = unpack(image);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->rfind(image.string() + ": malformed directory record", 0), 0u) << *error;
        EXPECT_EQ(written_paths(), std::vector<std::string>{});
    }
}

TEST_F(DiscImageTest, NotAnIsoImage) {
    auto wrong_type = IsoBuilder().build();
    wrong_type[16 * 2048] = 2;
    auto wrong_id = IsoBuilder().build();
    // The identifier fills bytes 1 to 5 of the sector, so this changes its last character and
    // gives CD002.
    wrong_id[16 * 2048 + 5] = '2';
    auto raw_without_pvd = demo::make_raw_image(IsoBuilder().build(), RawMode::mode1);
    // Byte 1 belongs to the sync pattern. A sector without it reads as zeros, so the descriptor
    // vanishes although its bytes are still in the file.
    raw_without_pvd[16 * kRawSectorBytes + 1] = 0;  // sector 16 lost its sync: zeros

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"tiny file", bytes_of("hello")},
        {"zeros", std::vector<uint8_t>(40000, 0)},
        {"descriptor type 2", wrong_type},
        {"CD002", wrong_id},
        {"raw, sector 16 without sync", raw_without_pvd},
        {"ends inside sector 16", std::vector<uint8_t>(wrong_id.begin(), wrong_id.begin() + 33000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path image = write_image("not.iso", c.bytes);
        EXPECT_EQ(unpack(image), image.string() + ": not an ISO 9660 CD image");
        EXPECT_FALSE(fs::exists(cache()));
    }

    auto error = unpack(dir_ / "missing.iso");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind((dir_ / "missing.iso").string() + ": ", 0), 0u);
    // A file that cannot be opened must be reported as such and not as one with the wrong content.
    EXPECT_EQ(error->find("not an ISO"), std::string::npos) << *error;
    EXPECT_FALSE(fs::exists(cache()));
}

TEST_F(DiscImageTest, OversizedRootDirectoryIsRefused) {
    IsoBuilder b;
    b.add_file("A.TXT;1", bytes_of("a"));
    // One byte over the limit. Only the descriptor claims this size, and the image itself stays
    // small, so the refusal has to come from the length field.
    fs::path image = write_image("huge.iso", b.build(kMaxRootDirectoryBytes + 1));
    auto error = unpack(image);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("too large"), std::string::npos) << *error;
    EXPECT_FALSE(fs::exists(cache()));
}

TEST_F(DiscImageTest, ReadFailureLeavesNoMarkerAndTheNextStartUnpacksAgain) {
    IsoBuilder b;
    b.add_file("J8MENU.DAT;1", bytes_of("marker"));  // before the damaged file in the directory
    b.add_file("A.TXT;1", bytes_of("a"));
    uint32_t sector = b.add_file("Z.TXT;1", pattern(10000, 3));
    // Built before the bad record is added, so the second attempt further down has the same three
    // files and can succeed.
    auto good = b.build();
    b.add_record(dir_record("PAST.END;1", sector + 1000, 5000));  // lies past the end of the image
    fs::path image = write_image("truncated.iso", b.build());

    EXPECT_EQ(unpack(image), image.string() + ": unexpected end of file");
    auto left = folder_files(cache());
    // The marker comes first in the directory, yet it must be missing: it is put in place after
    // the other files, so its presence means that the unpacking was completed.
    EXPECT_EQ(left.count("J8MENU.DAT"), 0u);
    for (const auto& [name, data] : left) EXPECT_EQ(name.find("tmp"), std::string::npos) << name;

    // Goes into the same cache folder, so whatever the failed attempt left there must not get in
    // the way.
    ASSERT_FALSE(unpack(write_image("good.iso", good)));
    EXPECT_EQ(read_bytes(cache() / "J8MENU.DAT"), bytes_of("marker"));
    EXPECT_EQ(read_bytes(cache() / "Z.TXT"), pattern(10000, 3));

    // Two marker names in two letter cases: the first is in place when the second cannot be read.
    IsoBuilder twice;
    twice.add_file("J8MENU.DAT;1", bytes_of("marker"));
    // Sector 1000 lies far outside this small image, while the 10 bytes claimed are too few to
    // trip the check on the files' total size.
    twice.add_record(dir_record("j8menu.dat;1", 1000, 10));
    fs::path broken = write_image("twice.iso", twice.build());
    fs::path cache_dir = dir_ / "cache-twice";
    EXPECT_EQ(unpack(broken, cache_dir), broken.string() + ": unexpected end of file");
    // The lookup ignores letter case, so neither spelling of the marker may be left; otherwise the
    // next start would take the broken cache for a complete one.
    EXPECT_FALSE(find_file(cache_dir, kDiscMarkerName));
}

TEST_F(DiscImageTest, WriteFailureNamesTheFileAndLeavesNoMarker) {
    IsoBuilder b;
    b.add_file("A.DAT;1", bytes_of("a"));
    b.add_file("B.DAT;1", bytes_of("b"));
    b.add_file("J8MENU.DAT;1", bytes_of("marker"));
    fs::path image = write_image("game.iso", b.build());
    // A folder stands where the file should go, and a rename cannot put a file over a folder. It
    // has content, so a plain remove would not clear the way either.
    fs::create_directories(cache() / "B.DAT" / "in the way");

    auto error = unpack(image);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("cannot unpack B.DAT: ", 0), 0u) << *error;
    auto left = folder_files(cache());
    EXPECT_EQ(left.size(), 2u);  // A.DAT and the folder in the way; no marker, no temporary
    EXPECT_EQ(left.count("A.DAT"), 1u);
}

TEST_F(DiscImageTest, LargeImagesReportProgress) {
    // A sparse image: the large file's sectors are a hole of zeros past the directory.
    const uint32_t length = (130u << 20) + 5;
    IsoBuilder b;
    b.add_file("J8MENU.DAT;1", bytes_of("marker"));
    b.add_record(dir_record("LARGE.SMK;1", 100, length));
    fs::path image = write_image("large.iso", b.build());
    // The large file starts at sector 100 and takes 66560 full sectors and one more for the last 5
    // bytes. Extending the file to that end leaves a hole, so the test needs little disk space for
    // the image.
    fs::resize_file(image, (100 + length / kSectorBytes + 1) * kSectorBytes);

    auto error = unpack(image);
    ASSERT_FALSE(error) << *error;
    // Progress comes at each full 64 MB: at 64 and 128 of 130, with no line for the remainder. The
    // leading line break ties the first of them to the end of the opening message.
    EXPECT_NE(err_.find("\nunpacked 64 of 130 MB\nunpacked 128 of 130 MB\nunpacked 2 files\n"),
              std::string::npos)
        << err_;
    EXPECT_EQ(fs::file_size(cache() / "LARGE.SMK"), length);
}

// The names the cache writes that are not files of the image: temporaries and the note.
std::vector<std::string> cache_own_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        // Tells the cache's own files by their leading dot, so it fits only images that have no
        // such names themselves.
        if (name.starts_with(".")) names.push_back(name);
    }
    return names;
}

TEST_F(DiscImageTest, ConcurrentStartsUnpackOnceAndBothSucceed) {
    IsoBuilder b;
    std::map<std::string, std::vector<uint8_t>> expected;
    for (int i = 0; i < 24; ++i) {
        std::string name = "F" + std::to_string(i) + ".DAT";
        expected[name] = pattern(60000 + static_cast<size_t>(i) * 999, 50 + i);
        b.add_file(name + ";1", expected[name]);
    }
    expected["J8MENU.DAT"] = pattern(4000, 7);
    b.add_file("J8MENU.DAT;1", expected["J8MENU.DAT"]);
    fs::path image = write_image("game.iso", b.build());

    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        fs::path cache_dir = dir_ / ("cache" + std::to_string(run));
        // An empty optional means success, so the results start out filled: a thread that never
        // stored its result would fail the test.
        std::optional<std::string> results[2] = {"not run", "not run"};
        std::latch start(2);
        ::testing::internal::CaptureStderr();
        {
            // The latch lets both threads go at the same moment. They are joined at the end of
            // this block, so the results and the captured output are complete before they are
            // read.
            std::jthread first([&] {
                start.arrive_and_wait();
                results[0] = unpack_disc_image(image, cache_dir);
            });
            std::jthread second([&] {
                start.arrive_and_wait();
                // The second start uses the stricter rule: it too must accept what the other has
                // just unpacked, since the image is the same.
                results[1] = unpack_disc_image(image, cache_dir, CacheRule::keep_same_image);
            });
        }
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(results[0]) << *results[0];
        EXPECT_FALSE(results[1]) << *results[1];
        EXPECT_TRUE(folder_files(cache_dir) == expected);
        EXPECT_EQ(cache_own_names(cache_dir),
                  std::vector<std::string>{std::string(kCacheSourceName)});
        // The second start waited and found the cache complete.
        size_t unpackings = 0;
        // Counts the opening messages. The closing message says "unpacked" and so does not match.
        for (size_t at = err.find("unpacking "); at != std::string::npos;
             at = err.find("unpacking ", at + 1))
            ++unpackings;
        EXPECT_EQ(unpackings, 1u) << err;
    }
}

TEST_F(DiscImageTest, ANamedImageReplacesTheCacheOfAnotherImage) {
    IsoBuilder a;
    a.add_file("A_ONLY.TXT;1", bytes_of("a only"));
    a.add_file("COMMON.TXT;1", bytes_of("from a"));
    a.add_file("J8MENU.DAT;1", bytes_of("menu a"));
    IsoBuilder b;
    b.add_file("COMMON.TXT;1", bytes_of("from b"));
    b.add_file("J8MENU.DAT;1", bytes_of("menu b"));
    std::map<std::string, std::vector<uint8_t>> files_a = {{"A_ONLY.TXT", bytes_of("a only")},
                                                           {"COMMON.TXT", bytes_of("from a")},
                                                           {"J8MENU.DAT", bytes_of("menu a")}};
    auto files_b = std::map<std::string, std::vector<uint8_t>>{{"COMMON.TXT", bytes_of("from b")},
                                                               {"J8MENU.DAT", bytes_of("menu b")}};
    fs::path image_a = write_image("a.iso", a.build());
    fs::path image_b = write_image("b.iso", b.build());
    // Unlike the fixture's unpack(), this asks for a cache that comes from this very image; a
    // complete cache of another one is not enough.
    auto named = [&](const fs::path& image) {
        ::testing::internal::CaptureStderr();
        auto result = unpack_disc_image(image, cache(), CacheRule::keep_same_image);
        err_ = ::testing::internal::GetCapturedStderr();
        return result;
    };

    ASSERT_FALSE(named(image_a));
    EXPECT_TRUE(folder_files(cache()) == files_a);
    // A file that the cache did not write stays.
    write_bytes(cache() / "USER.TXT", bytes_of("mine"));

    ASSERT_FALSE(named(image_b));
    EXPECT_NE(err_.find("unpacking " + image_b.string()), std::string::npos) << err_;
    // COMMON.TXT now has the content from b and A_ONLY.TXT is gone, because the cache had written
    // it for a; USER.TXT is unknown to the cache and is kept.
    files_b["USER.TXT"] = bytes_of("mine");
    EXPECT_TRUE(folder_files(cache()) == files_b);
    EXPECT_EQ(cache_own_names(cache()), std::vector<std::string>{std::string(kCacheSourceName)});

    // The same image again reads nothing from it: garbage of the same size and time is not seen.
    const auto time_b = fs::last_write_time(image_b);
    write_bytes(image_b, std::vector<uint8_t>(fs::file_size(image_b), 0xEE));
    // Writing changed the modification time, so it is set back. Size and time are then the same as
    // when the cache was filled, and the image counts as unchanged.
    fs::last_write_time(image_b, time_b);
    EXPECT_FALSE(named(image_b));
    EXPECT_EQ(err_, "");
    EXPECT_TRUE(folder_files(cache()) == files_b);
    // Found by searching, another image takes the cache as it is.
    EXPECT_FALSE(unpack(image_a));
    EXPECT_EQ(err_, "");
    EXPECT_TRUE(folder_files(cache()) == files_b);
    // Once the file has changed, it counts as another image: now it is no ISO image.
    fs::last_write_time(image_b, time_b + std::chrono::seconds(5));
    // The new time makes the image be read again, and its content is now garbage. The refusal
    // comes before anything is removed, so the cache of the earlier image stays whole.
    EXPECT_EQ(named(image_b), image_b.string() + ": not an ISO 9660 CD image");
    EXPECT_TRUE(folder_files(cache()) == files_b);
    ASSERT_FALSE(named(image_a));
    files_a["USER.TXT"] = bytes_of("mine");
    EXPECT_TRUE(folder_files(cache()) == files_a);
}

TEST_F(DiscImageTest, LinksInTheCacheAreReplacedNeverWrittenThrough) {
    IsoBuilder b;
    b.add_file("A.TXT;1", bytes_of("a"));
    b.add_file("J8MENU.DAT;1", bytes_of("marker"));
    fs::path image = write_image("game.iso", b.build());
    // The cache folder itself is a link that its owner made: it is followed.
    fs::create_directories(dir_ / "real");
    fs::create_directory_symlink(dir_ / "real", cache());
    write_bytes(dir_ / "victim.txt", bytes_of("keep me"));
    // Links lie in wait under the names that unpacking writes: the image's files, the note and, in
    // the loop below, temporaries. The test unpacks in its own process, so it can form names with
    // the right process id.
    std::vector<std::string> planted = {".unpack.tmp", "A.TXT", "J8MENU.DAT",
                                        std::string(kCacheSourceName)};
    for (int i = 0; i < 64; ++i)
        planted.push_back(".z8-unpack-" + std::to_string(::getpid()) + "-" + std::to_string(i) +
                          ".tmp");
    for (const std::string& name : planted) fs::create_symlink(dir_ / "victim.txt", cache() / name);

    auto error = unpack_disc_image(image, cache(), CacheRule::keep_same_image);
    ASSERT_FALSE(error) << *error;
    // All the planted links lead to this file, so a single write through one of them would change
    // it.
    EXPECT_EQ(read_bytes(dir_ / "victim.txt"), bytes_of("keep me"));
    EXPECT_EQ(read_bytes(dir_ / "real/A.TXT"), bytes_of("a"));
    for (const char* name : {"A.TXT", "J8MENU.DAT"})
        EXPECT_FALSE(fs::is_symlink(cache() / name)) << name;
}

TEST_F(DiscImageTest, FilesAddingUpToMoreThanTheImageAreRefused) {
    const auto shared = pattern(8192, 11);
    struct Case {
        const char* what;
        int records;  // all pointing at the same extent
        // Three records claim 24576 bytes, less than even the cooked image of 47104 bytes. 200
        // records claim 200 * 8192 = 1638400, far more than the image, although each extent by
        // itself lies inside it.
        bool accepted;
    } cases[] = {{"three records share an extent", 3, true}, {"200 records share it", 200, false}};
    for (const Format& format : kFormats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.file) + ", " + c.what);
            IsoBuilder b;
            uint32_t sector = b.add_data(shared);
            for (int i = 0; i < c.records; ++i)
                b.add_record(dir_record("F" + std::to_string(i) + ";1", sector, 8192));
            // The accepted case leaves its files behind, and the refused one checks that no cache
            // folder exists.
            fs::remove_all(cache());
            fs::path image = write_image(format.file, stored(b.build(), format));
            auto error = unpack(image);
            if (c.accepted) {
                ASSERT_FALSE(error) << *error;
                EXPECT_EQ(read_bytes(cache() / "F2"), shared);
                continue;
            }
            ASSERT_TRUE(error);
            EXPECT_EQ(
                error->rfind(image.string() + ": its files add up to 1638400 bytes, more than the ",
                             0),
                0u)
                << *error;
            EXPECT_FALSE(fs::exists(cache()));
        }
    }
}

TEST_F(DiscImageTest, FifosAndDevicesAreRefusedAtOnce) {
    fs::path fifo = dir_ / "pipe.iso";
    // Opening a FIFO for reading normally waits until someone writes to it, and /dev/zero never
    // ends, so a check made too late would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::path zero = dir_ / "zero.iso";
    fs::create_symlink("/dev/zero", zero);
    for (const fs::path& image : {fifo, zero}) {
        EXPECT_EQ(unpack(image), image.string() + ": not a regular file");
        EXPECT_FALSE(fs::exists(cache()));
    }
}

// The name ends at the first semicolon, so "A;1;2" gives "A". After that one trailing dot goes,
// not all: "NAME..;1" gives "NAME.". Letter case is kept, and a byte that is not UTF-8 becomes the
// replacement character.
TEST(FileNameFromIdentifier, CutsVersionAndOneTrailingDot) {
    struct Case {
        std::string id;
        std::string name;
    } cases[] = {{"FILE.TXT;1", "FILE.TXT"},
                 {"NAME.;1", "NAME"},
                 {"NAME", "NAME"},
                 {"A;1;2", "A"},
                 {"NAME..;1", "NAME."},
                 {"lower.txt;1", "lower.txt"},
                 {"\xFF.DAT", "\xEF\xBF\xBD.DAT"}};
    for (const Case& c : cases) EXPECT_EQ(file_name_from_identifier(bytes_of(c.id)), c.name);
}

TEST(ReadExtent, ReadsWholeAndPartialSectors) {
    TempDir dir;
    IsoBuilder b;
    auto data = pattern(5000, 4);
    uint32_t sector = b.add_data(data);
    auto cooked = b.build();
    write_bytes(dir / "x.iso", cooked);
    auto opened = DiscImage::open(dir / "x.iso");
    ASSERT_TRUE(std::holds_alternative<DiscImage>(opened));
    auto& image = std::get<DiscImage>(opened);
    EXPECT_FALSE(image.raw());

    // 5000 bytes are two full sectors and 904 bytes of a third; the zeros that pad the third must
    // not be returned.
    auto whole = read_extent(image, sector, 5000);
    ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(whole));
    EXPECT_EQ(std::get<std::vector<uint8_t>>(whole), data);
    // With a length of 0 nothing has to be read, so even a sector far outside the image gives an
    // empty result and no error.
    auto none = read_extent(image, 12345678, 0);
    EXPECT_EQ(std::get<std::vector<uint8_t>>(none), std::vector<uint8_t>{});
    // The image's size in sectors is the number of the first sector after its end, so asking for a
    // single byte there must already fail.
    auto past = read_extent(image, static_cast<uint32_t>(cooked.size() / 2048), 1);
    EXPECT_EQ(std::get<std::string>(past), "unexpected end of file");
}

}  // namespace
}  // namespace z8
