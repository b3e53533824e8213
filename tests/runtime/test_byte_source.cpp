/*
 * Tests the two places a bundle's files can come from, a folder and a packed archive, and the rule
 * for names inside a bundle. The source tests lay out real files in a scratch folder or take the
 * fixture bundle, open a source on it and ask for entries by name. A name that leads outside or to
 * nothing yields an empty result, while a broken archive or a path that cannot be opened throws
 * BundleError.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/ArchiveSource.h"
#include "runtime/FolderSource.h"
#include "runtime/Library.h"
#include "tests/support/ArchiveWriter.h"

namespace fs = std::filesystem;
using lectern::testing::archiveBytes;
using lectern::testing::writeFile;

namespace {

struct Scratch {
    // The process id keeps test processes running side by side apart, and the constructor clears
    // what a killed run with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("byte_source_" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
};

TEST(BundleNames, AreNormalisedAndKeptInsideTheBundle) {
    // An empty result stands for a refusal. In sounds/../../library.json the first .. cancels
    // sounds and the second would climb above the bundle, so the whole name is refused, not cut
    // down to library.json.
    const std::pair<const char*, const char*> cases[] = {
        {"library.json", "library.json"},
        {"sounds/a.opus", "sounds/a.opus"},
        {"./sounds//a.opus", "sounds/a.opus"},
        {"sounds/../images/b.png", "images/b.png"},
        {"sounds/", "sounds"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../library.json", ""},
        {"sounds/../../library.json", ""},
        {"/etc/passwd", ""},
    };
    for (const auto& [name, normal] : cases) EXPECT_EQ(rt::normalBundleName(name), normal) << name;
}

TEST(ArchiveSource, HandsOutEachEntrysBytes) {
    Scratch s;
    std::string file = (s.dir / "b.lpk").string();
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end and leave nothing.
    std::string binary("\0\1\2\xff", 4);
    writeFile(file,
              archiveBytes({{"library.json", "{}"}, {"sounds/a.opus", binary}, {"empty", ""}}));
    rt::ArchiveSource a(rt::ArchiveReader::openFile(file), file);
    EXPECT_EQ(a.entryCount(), 3u);
    EXPECT_EQ(a.read("library.json"), "{}");
    EXPECT_EQ(a.read("sounds/a.opus"), binary);
    EXPECT_EQ(a.read("sounds/../sounds/a.opus"), binary);
    // An entry with no bytes must come back as a present but empty value; an absent one would not
    // compare equal to "".
    EXPECT_EQ(a.read("empty"), "");
    EXPECT_TRUE(a.contains("empty"));
    // This is only the start of an entry's name, not an entry itself.
    EXPECT_FALSE(a.read("sounds"));
    EXPECT_FALSE(a.contains("missing"));
    EXPECT_FALSE(a.read("../library.json"));
}

// A damaged or foreign file is refused at open with one line naming it and the fault.
TEST(ArchiveSource, RefusesWhatIsNotAnArchive) {
    const std::string good = archiveBytes({{"a", "xyz"}, {"b", "12"}});
    std::string hugeCount = good;
    hugeCount[11] = '\x7f';
    std::string beyond = archiveBytes({{"a", "xyz"}});
    // One byte short: the entry still claims three bytes of data, but the file ends after xy.
    beyond.resize(beyond.size() - 1);
    std::string wrapping = archiveBytes({{"a", "xyz"}});
    // The first entry begins at byte 12; two bytes, the name a and eight more come before its
    // size. All ones make the size 2^64 - 1, and added to an offset that wraps round to a small
    // number, so a plain sum checked against the file's length would pass.
    for (int i = 0; i < 8; ++i) wrapping[12 + 2 + 1 + 8 + i] = '\xff';  // the size
    const std::pair<std::string, std::string> cases[] = {
        {"", "too short"},
        {"PK\3\4 this is some zip file", "wrong signature"},
        {good.substr(0, 20), "cut short"},
        {hugeCount, "entries"},
        {beyond, "beyond the end"},
        {wrapping, "beyond the end"},
        {archiveBytes({{"a", "1"}, {"a", "2"}}), "twice"},
        {archiveBytes({{"../a", "1"}}), "not a plain name"},
        {archiveBytes({{"/a", "1"}}), "not a plain name"},
        {archiveBytes({{"x//a", "1"}}), "not a plain name"},
        {archiveBytes({{"", "1"}}), "cut short"},
    };
    Scratch s;
    std::string file = (s.dir / "bad.lpk").string();
    for (const auto& [bytes, why] : cases) {
        writeFile(file, bytes);
        try {
            rt::ArchiveSource a(rt::ArchiveReader::openFile(file), file);
            ADD_FAILURE() << "accepted: " << why;
        } catch (const rt::BundleError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(file), std::string::npos) << msg;
            EXPECT_NE(msg.find(why), std::string::npos) << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        }
    }
}

TEST(FolderSource, FollowsLinksOnlyWhereTheyStayInside) {
    Scratch s;
    fs::create_directories(s.dir / "bundle" / "images");
    std::ofstream(s.dir / "bundle" / "images" / "a.png") << "A";
    std::ofstream(s.dir / "outside.png") << "secret";
    fs::create_symlink(s.dir / "bundle" / "images" / "a.png", s.dir / "bundle" / "inside.png");
    fs::create_symlink(s.dir / "outside.png", s.dir / "bundle" / "images" / "out.png");
    // The path up/outside.png has no .. in it, so only following the link shows that it leaves the
    // bundle.
    fs::create_symlink(s.dir, s.dir / "bundle" / "up");
    rt::FolderSource f((s.dir / "bundle").string());
    EXPECT_EQ(f.read("images/a.png"), "A");
    EXPECT_EQ(f.read("inside.png"), "A");
    EXPECT_FALSE(f.read("images/out.png"));
    EXPECT_FALSE(f.read("up/outside.png"));
    EXPECT_FALSE(f.read("../outside.png"));
    EXPECT_FALSE(f.read("images"));
    EXPECT_FALSE(f.contains("images/out.png"));
    // The expected path is resolved too, since the temporary folder may itself lie behind a link.
    EXPECT_EQ(f.filePath("images/a.png"),
              fs::canonical(s.dir / "bundle" / "images" / "a.png").string());
    EXPECT_EQ(f.filePath("images/out.png"), "");
}

// A name is found in the folder's listing once; a file that has become a link since is still
// refused when it is opened, and a file added later is still found.
TEST(FolderSource, OpensByTheRuleWhateverItListedBefore) {
    Scratch s;
    fs::create_directories(s.dir / "bundle" / "sounds");
    std::ofstream(s.dir / "bundle" / "sounds" / "a.opus") << "A";
    std::ofstream(s.dir / "outside.opus") << "secret";
    rt::FolderSource f((s.dir / "bundle").string());
    // Asked while a.opus is still a plain file, so that the name is already known when the link
    // takes its place.
    EXPECT_TRUE(f.contains("sounds/a.opus"));
    EXPECT_FALSE(f.refuses("sounds/a.opus"));
    fs::remove(s.dir / "bundle" / "sounds" / "a.opus");
    fs::create_symlink(s.dir / "outside.opus", s.dir / "bundle" / "sounds" / "a.opus");
    EXPECT_FALSE(f.read("sounds/a.opus"));
    EXPECT_EQ(f.filePath("sounds/a.opus"), "");
    std::ofstream(s.dir / "bundle" / "sounds" / "b.opus") << "B";
    EXPECT_TRUE(f.contains("sounds/b.opus"));
    EXPECT_EQ(f.read("sounds/b.opus"), "B");
}

// The builder's packer and this reader agree: every file of the fixture folder comes out of its
// archive byte for byte, and nothing else is in it.
TEST(ArchiveSource, ThePackedFixtureHoldsTheFolderByteForByte) {
    auto archive = rt::openBundle(LECTERN_FIXTURE_ARCHIVE);
    rt::FolderSource folder(LECTERN_FIXTURE_DIR);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(LECTERN_FIXTURE_DIR)) {
        if (!entry.is_regular_file()) continue;
        std::string name = fs::relative(entry.path(), LECTERN_FIXTURE_DIR).generic_string();
        ++files;
        auto packed = archive->read(name);
        // Stops the test if the entry is missing, since the next line dereferences the result.
        ASSERT_TRUE(packed) << name;
        EXPECT_EQ(*packed, *folder.read(name)) << name;
    }
    auto* a = dynamic_cast<const rt::ArchiveSource*>(archive.get());
    ASSERT_NE(a, nullptr);
    // With each of the folder's files found in the archive, equal counts rule out extra entries.
    EXPECT_EQ(a->entryCount(), files);
    // Keeps an empty folder and an empty archive from passing with nothing compared.
    EXPECT_GT(files, 3u);
}

TEST(OpenBundle, TakesAFolderOrAnArchiveAndNamesAnythingElse) {
    auto fromFolder = rt::Library::load(LECTERN_FIXTURE_DIR, nullptr);
    auto fromArchive = rt::Library::load(LECTERN_FIXTURE_ARCHIVE, nullptr);
    EXPECT_EQ(fromFolder->symbols().size(), fromArchive->symbols().size());
    EXPECT_EQ(fromArchive->bundle().where(), LECTERN_FIXTURE_ARCHIVE);
    try {
        rt::openBundle("/nonexistent/assets");
        ADD_FAILURE() << "opened nothing";
    } catch (const rt::BundleError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/assets"), std::string::npos);
    }
}

}  // namespace
