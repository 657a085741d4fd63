// The preference store: typed entries with defaults, the file's round trip, damaged files,
// and writers killed in the middle of a write.
#include "TestSupport.h"

#include "engine/storage/FilePreferenceStore.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "engine/storage/PreferenceFile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh folder for every test, removed afterwards.
class PreferenceFolder : public ::testing::Test {
protected:
    // A new folder per test, so tests running side by side do not share files.
    fs::path folder;
    std::string file;

    // The folder is created here but the preference file is not, so a test starts without one
    // unless it writes it.
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // then holds the real name.
        std::string pattern = (fs::temp_directory_path() / "plimzo-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = (folder / "prefs.dat").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string readBytes() const {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The temporary stream is closed at the end of the statement, so the bytes can be read by a
    // store opened next.
    void writeBytes(const std::string& bytes) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
};

// Keys and texts that a line-based file must not take apart.
const std::vector<std::pair<std::string, std::string>> kAwkwardTexts = {
    {"plain", "value"},
    {"with space", " a b  c "},
    {"new\nline", "first\nsecond\n"},
    {"tab\tkey", "\t"},
    {"名字", "小明 的\t分数"},
    {"back\\slash", "\\s\\n\\x41\\"},  // text that looks like escapes
    {"controls", std::string("\x01\x7f\r\0z", 5)},
    {"", ""},
    {"only space ", " "},
};

// ---- Typed entries, on both stores --------------------------------------------------------

using StoreFactory = std::function<std::unique_ptr<PreferenceStore>(const std::string& file)>;

// One row per kind of store. The name becomes the suffix of the test's name, so it must be
// letters, digits or underscores.
struct StoreKind {
    const char* name;
    StoreFactory make;
    bool persists;  // a new store on the same file sees the entries
};

class TypedEntries : public PreferenceFolder, public ::testing::WithParamInterface<StoreKind> {
protected:
    // Each call makes a new store on the same path, so a second call stands for a restart of the
    // program.
    std::unique_ptr<PreferenceStore> make() { return GetParam().make(file); }
};

TEST_P(TypedEntries, AbsentKeysGiveTheDefaults) {
    // Capturing starts before the store is made, so a line written by its constructor would count
    // too.
    testsupport::ConsoleCapture console;
    auto store = make();
    EXPECT_TRUE(store->getBool("IsOnMusic", true));
    EXPECT_FALSE(store->getBool("IsOnMusic", false));
    EXPECT_EQ(store->getInt("highScore", -7), -7);
    EXPECT_EQ(store->getString("name", "nobody"), "nobody");
    EXPECT_FALSE(store->hasString("name"));
    // A missing file is the normal first start: no line about it.
    EXPECT_TRUE(console.lines.empty());
}

TEST_P(TypedEntries, ValuesComeBackByTypeAndSurviveAReopening) {
    auto store = make();
    store->setBool("on", true);
    store->setBool("off", false);
    // The two ends of the 64-bit range check that numbers survive being written as text and read
    // back.
    store->setInt("big", INT64_MAX);
    store->setInt("small", INT64_MIN);
    store->setInt("zero", 0);
    for (const auto& [key, text] : kAwkwardTexts) store->setString(key, text);

    // Each default here differs from the stored value, so an entry that was lost cannot pass by
    // way of its default. For the empty text, hasString also tells a stored entry from an absent
    // one.
    auto check = [](const PreferenceStore& s) {
        EXPECT_TRUE(s.getBool("on", false));
        EXPECT_FALSE(s.getBool("off", true));
        EXPECT_EQ(s.getInt("big", 0), INT64_MAX);
        EXPECT_EQ(s.getInt("small", 0), INT64_MIN);
        EXPECT_EQ(s.getInt("zero", 5), 0);
        for (const auto& [key, text] : kAwkwardTexts) {
            EXPECT_TRUE(s.hasString(key)) << key;
            EXPECT_EQ(s.getString(key, "default"), text) << key;
        }
    };
    check(*store);
    // Writes may still be waiting in memory, so they are flushed before a second store reads the
    // file.
    store->flush();
    if (GetParam().persists) {
        testsupport::ConsoleCapture console;
        auto reopened = make();
        check(*reopened);
        EXPECT_TRUE(console.lines.empty());
    }
}

TEST_P(TypedEntries, AWriteReplacesTheEntryWhateverItsType) {
    auto store = make();
    store->setInt("highScore", 3);
    store->setInt("highScore", 9);
    EXPECT_EQ(store->getInt("highScore", 0), 9);

    // Read as another type, an entry gives the default; written as another type, it changes type.
    store->setInt("k", 1);
    // Asking with both defaults shows that each one comes straight back: the integer 1 is not
    // taken for true.
    EXPECT_TRUE(store->getBool("k", true));
    EXPECT_FALSE(store->getBool("k", false));
    EXPECT_EQ(store->getString("k", "d"), "d");
    EXPECT_FALSE(store->hasString("k"));
    store->setString("k", "1");
    // The text 1 is not turned into a number either.
    EXPECT_EQ(store->getInt("k", -1), -1);
    EXPECT_EQ(store->getString("k", ""), "1");
    store->setBool("k", true);
    EXPECT_FALSE(store->hasString("k"));
    EXPECT_TRUE(store->getBool("k", false));

    store->flush();
    if (GetParam().persists) {
        auto reopened = make();
        EXPECT_EQ(reopened->getInt("highScore", 0), 9);
        EXPECT_TRUE(reopened->getBool("k", false));
        EXPECT_FALSE(reopened->hasString("k"));
    }
}

TEST_P(TypedEntries, EveryWriteWritesATraceEventWithTheTypedValue) {
    auto store = make();
    // Capturing starts after the store is made, so the four events counted below come from the
    // four writes.
    testsupport::TraceCapture trace;
    store->setBool("IsOnEffect", false);
    store->setInt("highScore", 7);
    store->setString("name", "小明");
    store->setInt("highScore", 7);  // the same value again is still a write

    auto prefs = trace.of("pref");
    ASSERT_EQ(prefs.size(), 4u);
    EXPECT_EQ(prefs[0]["key"], "IsOnEffect");
    // Comparing JSON values checks the type too: false equals neither 0 nor the text false.
    EXPECT_EQ(prefs[0]["value"], nlohmann::json(false));
    EXPECT_EQ(prefs[1]["key"], "highScore");
    EXPECT_EQ(prefs[1]["value"], nlohmann::json(7));
    EXPECT_EQ(prefs[2]["key"], "name");
    EXPECT_EQ(prefs[2]["value"], nlohmann::json("小明"));
    // The whole events are compared, so a repeated write must match the first in all its fields.
    EXPECT_EQ(prefs[3], prefs[1]);
}

// Each test above runs once per store. The memory store ignores the path and skips the parts that
// reopen the file.
INSTANTIATE_TEST_SUITE_P(
    Stores, TypedEntries,
    ::testing::Values(
        StoreKind{"Memory",
                  [](const std::string&) { return std::make_unique<MemoryPreferenceStore>(); },
                  false},
        StoreKind{"File",
                  [](const std::string& f) { return std::make_unique<FilePreferenceStore>(f); },
                  true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PreferenceStoreTest, TheProcessStoreIsInMemoryUntilOneIsInstalled) {
    // Installing null brings back the default store, whatever an earlier test had installed.
    PreferenceStore::install(nullptr);
    PreferenceStore::get().setInt("x", 4);
    EXPECT_EQ(PreferenceStore::get().getInt("x", 0), 4);

    auto own = std::make_unique<MemoryPreferenceStore>();
    // The address is taken before the move, because install takes over the ownership.
    PreferenceStore* raw = own.get();
    PreferenceStore::install(std::move(own));
    EXPECT_EQ(&PreferenceStore::get(), raw);
    // The 4 written above went to the earlier store; the new one starts empty.
    EXPECT_EQ(PreferenceStore::get().getInt("x", 0), 0);
    // Puts the default back, so later tests do not write into this test's store.
    PreferenceStore::install(nullptr);
}

// Files as earlier builds wrote them, with the CRC-32 they carry: they still read cleanly, and
// the same entries are written again byte for byte (so the checksum is the same function).
TEST(PreferenceFileTest, FilesOfEarlierBuildsReadCleanlyAndAreWrittenAgainByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
        PreferenceEntries entries;
    };
    const Case cases[] = {
        {"no entries", "plimzo-prefs 1\ncrc32 f940a1c9\n", {}},
        {"the game's entries",
         "plimzo-prefs 1\n"
         "b IsOnEffect true\n"
         "b IsOnMusic false\n"
         "i highScore 42\n"
         "b initName true\n"
         "s name Li\\sMing\n"
         "crc32 727f8b60\n",
         {{"IsOnEffect", true},
          {"IsOnMusic", false},
          {"highScore", int64_t{42}},
          {"initName", true},
          {"name", std::string("Li Ming")}}},
        {"escaped UTF-8",
         "plimzo-prefs 1\ns 名字 小明\\s的\\t分数\ncrc32 a6fe9fb2\n",
         {{"名字", std::string("小明 的\t分数")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreferenceFile::Decoded decoded = PreferenceFile::decode(c.bytes);
        // An empty damage text means the bytes were read as a sound file, checksum included.
        EXPECT_EQ(decoded.damage, "");
        EXPECT_EQ(decoded.entries, c.entries);
        EXPECT_EQ(PreferenceFile::encode(c.entries), c.bytes);
    }
}

// ---- The file on disk ---------------------------------------------------------------------

using PreferenceFileOnDisk = PreferenceFolder;

TEST_F(PreferenceFileOnDisk, AWriteLeavesOnlyTheFileBehindAndKeepsNothingTemporary) {
    FilePreferenceStore store(file);
    store.setInt("highScore", 12);
    store.setString("name", "a b");
    store.flush();
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The lock file may stay behind, but a leftover temporary file under another name fails
        // here.
        EXPECT_TRUE(name == "prefs.dat" || name == "prefs.dat.lock") << name;
    }
}

TEST_F(PreferenceFileOnDisk, AnUnreadableFileGivesTheDefaultsAndOneLine) {
    fs::create_directory(file);  // a folder where the file should be
    testsupport::ConsoleCapture console;
    FilePreferenceStore store(file);
    EXPECT_EQ(store.getInt("highScore", 5), 5);
    store.setInt("highScore", 6);
    store.flush();
    EXPECT_EQ(store.getInt("highScore", 5), 6);
    // Opening, writing and flushing all meet the same obstacle, yet they add up to one line.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find(file), std::string::npos) << console.lines[0];
    EXPECT_TRUE(fs::is_directory(file));
}

// Paths that are not a plain file: they are never read without limit, never waited on and
// never replaced; the values then live in memory only, after one line.
TEST_F(PreferenceFileOnDisk, APathThatIsNotARegularFileIsRefusedWithOneLineAndLeftAlone) {
    // A plain open of a pipe for reading blocks until a writer comes, so a store that tried it
    // would hang this test.
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = (folder / "dangling").string();
    // Opening this link for writing in the usual way would create its target, which the last check
    // looks for.
    fs::create_symlink(folder / "nothing-here", dangling);
    for (const std::string& path : {fifo, std::string("/dev/null"), dangling}) {
        SCOPED_TRACE(path);
        // symlink_status looks at the link itself, so the type seen for the dangling one is a link
        // and not a missing file.
        const auto before = fs::symlink_status(path).type();
        testsupport::ConsoleCapture console;
        {
            // The inner block destroys the store before the lines are counted, so anything its
            // destructor reports is included.
            FilePreferenceStore store(path);
            EXPECT_FALSE(store.persistent());
            store.setInt("highScore", 8);
            store.flush();
            EXPECT_EQ(store.getInt("highScore", 0), 8);
        }
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0].find("preferences: " + path), 0u) << console.lines[0];
        EXPECT_EQ(fs::symlink_status(path).type(), before);
    }
    EXPECT_FALSE(fs::exists(folder / "nothing-here"));
}

TEST_F(PreferenceFileOnDisk, AFileTooLargeToBeOneIsNotReadAndIsKeptAside) {
    {
        std::ofstream big(file, std::ios::binary);
        big << PreferenceFile::encode({{"highScore", int64_t{5}}});
    }
    // Growing the file pads it with zero bytes to one byte over the limit, the smallest size that
    // must be refused. The valid entry at its start stays, so reading 0 below instead of 5 shows
    // that the content was not used.
    fs::resize_file(file, FilePreferenceStore::kMaxBytes + 1);
    testsupport::ConsoleCapture console;
    {
        FilePreferenceStore store(file);
        EXPECT_EQ(store.getInt("highScore", 0), 0);
        // There is no flush here: the value must reach the disk when the store is destroyed at the
        // end of the block.
        store.setInt("highScore", 3);
    }
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_NE(console.lines[0].find("larger than"), std::string::npos) << console.lines[0];
    EXPECT_EQ(console.lines[1], "preferences: the damaged file is kept as " + file + ".damaged-1");
    EXPECT_EQ(fs::file_size(file + ".damaged-1"), FilePreferenceStore::kMaxBytes + 1);
    EXPECT_EQ(FilePreferenceStore(file).getInt("highScore", 0), 3);
}

// A link planted where the writer puts its files must never redirect a write.
TEST_F(PreferenceFileOnDisk, LinksPlantedBesideTheFileAreNeverFollowed) {
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "precious";
    // If the writer opened this name and followed the link, the text in the victim file would be
    // overwritten.
    fs::create_symlink(victim, file + ".tmp");
    {
        FilePreferenceStore store(file);
        store.setInt("highScore", 4);
    }
    // The planted link does not stop the write either; the value has reached the real file.
    EXPECT_EQ(FilePreferenceStore(file).getInt("highScore", 0), 4);
    // The first store may have left its lock file here, and the name must be free for the link.
    fs::remove(file + ".lock");
    fs::create_symlink(victim, file + ".lock");
    testsupport::ConsoleCapture console;
    {
        FilePreferenceStore store(file);
        store.setInt("highScore", 5);
    }
    // With a link in place of the lock the store gives up the write and says so once; the .tmp
    // link above caused no such line.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("cannot write " + file), std::string::npos) << console.lines[0];
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "precious");
    EXPECT_TRUE(fs::is_symlink(file + ".tmp"));
}

// A preference file that is a link is written where the link points, and stays a link.
TEST_F(PreferenceFileOnDisk, ALinkedFileIsWrittenBesideItsTargetAndStaysALink) {
    // The target lies in another folder, so writing beside the link and writing beside the target
    // are different things.
    fs::create_directory(folder / "real");
    const fs::path target = folder / "real" / "prefs.dat";
    {
        FilePreferenceStore store(target.string());
        store.setInt("highScore", 1);
    }
    fs::create_symlink(target, file);
    {
        FilePreferenceStore store(file);
        EXPECT_EQ(store.getInt("highScore", 0), 1);
        store.setInt("highScore", 2);
    }
    // Renaming a new file onto the link's own path would have turned it into a plain file and left
    // the target at 1.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(FilePreferenceStore(target.string()).getInt("highScore", 0), 2);
    EXPECT_EQ(FilePreferenceStore(file).getInt("highScore", 0), 2);
}

TEST_F(PreferenceFileOnDisk, WritesPileUpInMemoryAndAFlushPutsTheLastOnDisk) {
    FilePreferenceStore store(file);
    // The last round has i = 1999, which is odd, so the value left is false; the reopened store is
    // asked with true as the default to show it.
    for (int i = 0; i < 2000; ++i) store.setBool("IsOnMusic", i % 2 == 0);
    store.setInt("highScore", 77);
    EXPECT_EQ(store.getInt("highScore", 0), 77);
    store.flush();
    FilePreferenceStore reopened(file);
    EXPECT_FALSE(reopened.getBool("IsOnMusic", true));
    EXPECT_EQ(reopened.getInt("highScore", 0), 77);
}

TEST_F(PreferenceFileOnDisk, AWriteThatCannotReachTheDiskSaysSoAndKeepsTheValue) {
    const std::string nowhere = (folder / "missing" / "prefs.dat").string();
    FilePreferenceStore store(nowhere);
    // Capturing starts after the constructor, so the single line below belongs to the write that
    // failed.
    testsupport::ConsoleCapture console;
    store.setInt("highScore", 8);
    store.flush();
    EXPECT_EQ(store.getInt("highScore", 0), 8);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find(nowhere), std::string::npos) << console.lines[0];
}

// One way to spoil a good file, and what should be left of it. An optional without a value means
// that entry is expected to be lost.
struct Damage {
    const char* name;
    std::function<std::string(const std::string& good)> damage;  // from the bytes of a good file
    const char* reason;                                          // part of the console line
    // What still reads after the damage (absent: the default).
    std::optional<bool> music = std::nullopt;
    std::optional<int64_t> highScore = std::nullopt;
    std::optional<std::string> player = std::nullopt;  // the text under "name"
};

class DamagedFile : public PreferenceFolder, public ::testing::WithParamInterface<Damage> {};

// A damaged file loses nothing: what reads cleanly is kept, and the file itself is kept aside
// under a new name before the first write replaces it.
TEST_P(DamagedFile, KeepsWhatReadsCleanlyAndTheFileItselfAside) {
    const Damage& d = GetParam();
    {
        // The store is destroyed at the end of this block, which puts the three entries on disk
        // for readBytes.
        FilePreferenceStore good(file);
        good.setBool("IsOnMusic", false);
        good.setInt("highScore", 12);
        good.setString("name", "小明");
    }
    const std::string damaged = d.damage(readBytes());
    writeBytes(damaged);
    // The first free name is taken already, so the store must move on to number 2 and leave this
    // file alone.
    std::ofstream(file + ".damaged-1") << "an earlier damaged file";

    testsupport::ConsoleCapture console;
    {
        FilePreferenceStore store(file);
        // The fallback given to value_or is the same default the store gets, so one line covers
        // both a kept and a lost entry.
        EXPECT_EQ(store.getBool("IsOnMusic", true), d.music.value_or(true));
        EXPECT_EQ(store.getInt("highScore", 0), d.highScore.value_or(0));
        EXPECT_EQ(store.hasString("name"), d.player.has_value());
        EXPECT_EQ(store.getString("name", ""), d.player.value_or(""));
        // Up to here there is one line, about the damage. The second comes with the write, when
        // the file is set aside.
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_NE(console.lines[0].find(file), std::string::npos) << console.lines[0];
        EXPECT_NE(console.lines[0].find(d.reason), std::string::npos) << console.lines[0];
        store.setString("other", "x");
        store.flush();
        ASSERT_EQ(console.lines.size(), 2u);
        EXPECT_EQ(console.lines[1],
                  "preferences: the damaged file is kept as " + file + ".damaged-2");
    }
    {
        std::ifstream in(file + ".damaged-2", std::ios::binary);
        std::ostringstream kept;
        kept << in.rdbuf();
        // The copy must be the damaged bytes exactly, with nothing repaired or cut.
        EXPECT_EQ(kept.str(), damaged);
    }

    console.lines.clear();
    FilePreferenceStore reopened(file);
    EXPECT_TRUE(console.lines.empty());
    EXPECT_EQ(reopened.getString("other", ""), "x");
    // The entries that were saved must be in the new file as well, not just in the memory of the
    // store that found the damage.
    EXPECT_EQ(reopened.getBool("IsOnMusic", true), d.music.value_or(true));
    EXPECT_EQ(reopened.getInt("highScore", 0), d.highScore.value_or(0));
    EXPECT_EQ(reopened.hasString("name"), d.player.has_value());
    reopened.setInt("highScore", 1);
    reopened.flush();
    // A sound file is not kept aside again.
    EXPECT_FALSE(fs::exists(file + ".damaged-3"));
}

// Fails the test when the text is not found, since the file would then stay undamaged. The second
// check is needed because replace throws for a position past the end.
std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The good file has 77 bytes in five lines: header, IsOnMusic, highScore, name and checksum. Half
// of it is 38 bytes, and the highScore line starts at byte 33. Without its last byte the file
// lacks just the final newline, so all three entries still read.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFile,
    ::testing::Values(
        Damage{"Empty", [](const std::string&) { return std::string(); }, "empty"},
        // The cut falls inside the highScore line: the line before it is whole.
        Damage{"CutInHalf", [](const std::string& g) { return g.substr(0, g.size() / 2); },
               "truncated", false},
        Damage{"LastByteMissing", [](const std::string& g) { return g.substr(0, g.size() - 1); },
               "truncated", false, 12, "小明"},
        Damage{"CutInTheFirstLine", [](const std::string& g) { return g.substr(0, 5); },
               "truncated"},
        Damage{"RandomBytes",
               [](const std::string&) {
                   // The fixed seed gives the same 600 bytes on each run.
                   std::mt19937 random(7);
                   std::string bytes(600, '\0');
                   for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
                   return bytes;
               },
               "not a preference file"},
        Damage{"WrongVersion",
               [](const std::string& g) {
                   return replaceFirst(g, "plimzo-prefs 1\n", "plimzo-prefs 2\n");
               },
               "version 2"},
        // A value edited by hand reads as edited.
        Damage{"ChangedValue",
               [](const std::string& g) { return replaceFirst(g, " 12\n", " 13\n"); }, "checksum",
               false, 13, "小明"},
        Damage{"ChangedChecksum",
               [](const std::string& g) {
                   std::string bad = g;
                   // The file ends in a newline, so the second byte from the end is the last digit
                   // of the checksum.
                   char& digit = bad[bad.size() - 2];
                   // Picks a digit that is sure to differ from the one there.
                   digit = digit == '0' ? '1' : '0';
                   return bad;
               },
               "checksum", false, 12, "小明"},
        Damage{
            "OneBadLine",
            [](const std::string& g) { return replaceFirst(g, "i highScore 12", "i highScore x"); },
            "bad entry on line 3", false, std::nullopt, "小明"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Writers killed mid-write -------------------------------------------------------------

constexpr int kCounters = 4;

// The spaces and Chinese characters take the keys through the escaping and UTF-8 handling too.
std::string counterKey(int i) {
    return "counter " + std::to_string(i) + " 计数";
}

// The number of writes made so far, if the counters stand as after one complete write: each
// write raises the next counter in turn by one, so they read like 8 8 7 7.
std::optional<int64_t> writesMade(const PreferenceStore& store) {
    int64_t total = 0;
    int64_t first = store.getInt(counterKey(0), 0);
    int64_t previous = first;
    for (int i = 0; i < kCounters; ++i) {
        int64_t value = store.getInt(counterKey(i), 0);
        // The counters may not rise from left to right, nor fall more than one below the first. So
        // 8 8 7 7 passes and gives 30 writes, while 7 8 7 7 and 8 8 6 7 are refused as mixtures. A
        // store without counters reads 0 0 0 0 and gives 0.
        if (value > previous || value < first - 1) return std::nullopt;
        previous = value;
        total += value;
    }
    return total;
}

// Writes the counters in turn for ever; tells the parent through `ready` after the first write.
[[noreturn]] void writeForever(const std::string& file, int ready) {
    FilePreferenceStore store(file);
    // Goes on from the count in the file, so the sequence continues across the rounds of kills.
    int64_t writes = writesMade(store).value_or(0);
    for (bool first = true;; first = false, ++writes) {
        // After 30 writes the next one goes to counter 30 % 4 = 2 with the value 30 / 4 + 1 = 8,
        // turning 8 8 7 7 into 8 8 8 7.
        store.setInt(counterKey(static_cast<int>(writes % kCounters)), writes / kCounters + 1);
        if (first) {
            // Acknowledged: from here on this write is never lost.
            store.flush();
            char byte = 1;
            // _exit leaves the forked child at once, without running the exit handlers it shares
            // with the test program.
            if (::write(ready, &byte, 1) != 1) ::_exit(3);
        }
    }
}

TEST_F(PreferenceFileOnDisk, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    // A large text makes every write long enough for kills to land inside it.
    std::string ballast;
    // The 2000 lines come to about 37 kB.
    for (int i = 0; i < 2000; ++i) ballast += "跑者 runner\t" + std::to_string(i) + "\n";
    {
        // This store is gone before the first fork, so the file is complete and no open store is
        // carried into a child.
        FilePreferenceStore store(file);
        store.setString("ballast", ballast);
    }

    // The seed fixes the delays, though the point each kill hits still depends on the scheduling.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 2000);
    int64_t before = 0;
    testsupport::ConsoleCapture console;
    for (int round = 0; round < 200; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            // Does not return, so the child never goes on into the checks below.
            writeForever(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char byte = 0;
        // Waits for the byte sent after the first flushed write. The parent has closed its own
        // writing end, so a child that dies early gives 0 here instead of an endless wait.
        ssize_t got = ::read(pipeEnds[0], &byte, 1);
        ::close(pipeEnds[0]);
        // Up to 2 ms more, so that kills fall at different points of the writes that follow.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked after the child has been killed and waited for, so a failure here leaves no
        // process running.
        ASSERT_EQ(got, 1) << "the writer died before its first write, round " << round;

        FilePreferenceStore store(file);
        // One capture covers all the rounds, so a single report of damage in any of them ends the
        // test.
        ASSERT_TRUE(console.lines.empty()) << "round " << round << ": " << console.lines[0];
        auto after = writesMade(store);
        ASSERT_TRUE(after.has_value())
            << "round " << round << ": counters from two different writes";
        // The child's first write was complete before the kill, so it is never lost.
        ASSERT_GT(*after, before) << "round " << round;
        // The counters sit beside a large text; both must be whole for the file to be one complete
        // write.
        ASSERT_EQ(store.getString("ballast", ""), ballast) << "round " << round;
        // The next round must get beyond this count, so progress lost between rounds would show.
        before = *after;
    }
}

}  // namespace
