// The game's preference keys, the signed values and the protected values.
#include "TestSupport.h"

#include "engine/net/Digest.h"
#include "engine/storage/FilePreferenceStore.h"
#include "engine/storage/MemoryPreferenceStore.h"
#include "game/Preferences.h"
#include "game/ProtectSettings.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace game;

namespace {

// Tests three ways of keeping values: preferences with typed keys, texts stored beside a
// signature, and numbers held in memory shifted by an offset. The fixture gives each test a fresh
// store and an empty GameValueProtectData, and captures the console, because a signed read that
// fails its check and one that finds no entry both return nothing and differ only in what they
// log. The file tests replace the in-memory store by one on a temporary file and open that file
// again to see what lasted.
const std::string kValueLine = "getBraskData nowValue   ";
// Logged after the value line when the stored signature does not fit; a missing entry does not log
// it.
const std::string kBadSign = "签名不正确";

// A fresh in-memory store and an empty protected table for each test; console lines kept.
class PreferencesTest : public ::testing::Test {
protected:
    testsupport::ConsoleCapture console;

    void SetUp() override {
        engine::PreferenceStore::install(std::make_unique<engine::MemoryPreferenceStore>());
        // The table is global, so names set by one test would otherwise still be there in the
        // next.
        GameValueProtectData.clear();
    }
    void TearDown() override {
        engine::PreferenceStore::install(nullptr);
        GameValueProtectData.clear();
    }
    // Looks the store up at each call, so it follows every install; a kept reference would still
    // point at the replaced store.
    engine::PreferenceStore& store() { return engine::PreferenceStore::get(); }
};

// ---- The index of preference keys ---------------------------------------------------------

TEST_F(PreferencesTest, KeysReadTheirDefaultsUntilWritten) {
    EXPECT_TRUE(Preferences::read(Preferences::IsOnMusic));
    EXPECT_TRUE(Preferences::read(Preferences::IsOnEffect));
    EXPECT_EQ(Preferences::read(Preferences::highScore), 0);
    EXPECT_FALSE(Preferences::read(Preferences::initName));
    // The name has no default value: until it is written the read gives nullopt, which is not the
    // same as an empty name.
    EXPECT_EQ(Preferences::read(Preferences::name), std::nullopt);
}

TEST_F(PreferencesTest, KeysWriteUnderTheirNamesWithTheirTypes) {
    // Every value written here differs from the key's default, so a write that got lost cannot
    // pass as a correct read.
    Preferences::write(Preferences::IsOnMusic, false);
    Preferences::write(Preferences::IsOnEffect, false);
    Preferences::write(Preferences::highScore, 42);
    Preferences::write(Preferences::initName, true);
    Preferences::write(Preferences::name, "小明");

    // Other readers of the store (the screens, the toolkit) use these exact names and types.
    EXPECT_FALSE(store().getBool("IsOnMusic", true));
    // The fallback is the opposite of the stored value, so false can only come from the store.
    EXPECT_FALSE(store().getBool("IsOnEffect", true));
    EXPECT_EQ(store().getInt("highScore", 0), 42);
    EXPECT_TRUE(store().getBool("initName", false));
    EXPECT_EQ(store().getString("name", ""), "小明");

    EXPECT_FALSE(Preferences::read(Preferences::IsOnMusic));
    EXPECT_EQ(Preferences::read(Preferences::highScore), 42);
    EXPECT_TRUE(Preferences::read(Preferences::initName));
    EXPECT_EQ(Preferences::read(Preferences::name), "小明");
}

// ---- Signed values ------------------------------------------------------------------------

TEST_F(PreferencesTest, TheSignatureIsTheDigestOfKeyValueAndSalt) {
    const std::string sign = getBraskDataSign("coins", "12");
    // The digest itself is checked against known values in the engine's tests.
    EXPECT_EQ(sign, engine::md5Hex(std::string("coins") + "12" + braskSalt));
    // The fixed digest holds for this one salt, so the check is skipped under another. The
    // string_view makes the comparison one of characters.
    if (std::string_view(braskSalt) == "q7Lp#brask") {
        EXPECT_EQ(sign, "53f805366c830eecd6c3035f21c9d1eb");
    }
    EXPECT_EQ(sign.size(), 32u);
    EXPECT_EQ(sign.find_first_not_of("0123456789abcdef"), std::string::npos) << sign;
    // Joined with nothing between: where the key ends and the value begins is not signed.
    EXPECT_EQ(getBraskDataSign("coin", "s12"), sign);
    EXPECT_NE(getBraskDataSign("coins", "13"), sign);
    EXPECT_NE(getBraskDataSign("coins", "12 "), sign);
}

TEST_F(PreferencesTest, TwelveReadsAsTextNumberAndFalse) {
    setBraskData("coins", 12);
    // One value takes two entries: the text under the key itself and the signature under the key
    // with "sign" added.
    EXPECT_EQ(store().getString("coins", ""), "12");
    const std::string sign = store().getString("coinssign", "");
    EXPECT_EQ(sign, getBraskDataSign("coins", "12"));
    EXPECT_EQ(sign.size(), 32u);

    // The kind asked for is also the index of the alternative returned: 0 number, 1 text, 2
    // boolean. Naming the index keeps a literal such as "12" from being converted to another
    // alternative, and two variants are equal only if their indexes are.
    EXPECT_EQ(getBraskData("coins", 1), BraskValue(std::in_place_index<1>, "12"));
    EXPECT_EQ(getBraskData("coins", 0), BraskValue(std::in_place_index<0>, 12.0));
    EXPECT_EQ(getBraskData("coins", 2), BraskValue(std::in_place_index<2>, false));
    // Every read that gets past the missing-entry check logs the value first.
    EXPECT_EQ(console.lines, std::vector<std::string>(3, kValueLine + "12"));
}

TEST_F(PreferencesTest, ANumberIsStoredAsItsDecimalText) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole numbers carry no decimal point, and 1234567 keeps all its digits, where a stream's
    // default six would give 1.23457e+06.
    for (const Case& c :
         {Case{12, "12"}, Case{-3, "-3"}, Case{0.5, "0.5"}, Case{1234567, "1234567"}}) {
        setBraskData("n", c.value);
        EXPECT_EQ(store().getString("n", ""), c.text);
        EXPECT_EQ(getBraskData("n", 0), BraskValue(std::in_place_index<0>, c.value)) << c.text;
    }
}

TEST_F(PreferencesTest, KindTwoIsTrueForExactlyTheWordTrue) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Any other text reads as false, not as nothing, so kind 2 cannot tell a stored "false" from
    // text that is no boolean at all.
    for (const Case& c :
         {Case{"true", true}, Case{"TRUE", false}, Case{"True", false}, Case{"1", false},
          Case{"false", false}, Case{"", false}, Case{"true ", false}}) {
        setBraskData("flag", c.text);
        EXPECT_EQ(getBraskData("flag", 2), BraskValue(std::in_place_index<2>, c.expected))
            << '"' << c.text << '"';
    }
}

TEST_F(PreferencesTest, KindZeroGivesNothingForTextThatIsNotANumber) {
    // The whole text has to be a finite number: "12abc" is not read as 12, and "nan", "inf" and
    // "1e999", which is too large for a double, are refused as well.
    for (const char* text : {"", "abc", "12abc", " ", "nan", "inf", "1e999"}) {
        setBraskData("n", text);
        EXPECT_EQ(getBraskData("n", 0), std::nullopt) << '"' << text << '"';
        // The text itself is still a valid signed value.
        EXPECT_EQ(getBraskData("n", 1), BraskValue(std::in_place_index<1>, text));
    }
}

TEST_F(PreferencesTest, TheEmptyTextIsAValidValue) {
    setBraskData("empty", "");
    // An empty value with its signature counts as present, so the missing-entry check must not go
    // by whether the text is empty.
    EXPECT_EQ(getBraskData("empty", 1), BraskValue(std::in_place_index<1>, ""));
    EXPECT_EQ(getBraskData("empty", 0), std::nullopt);
    EXPECT_EQ(getBraskData("empty", 2), BraskValue(std::in_place_index<2>, false));
    EXPECT_FALSE(console.contains(kBadSign));
}

TEST_F(PreferencesTest, AnotherKindGivesNothingButStillLogsTheValue) {
    setBraskData("coins", "12");
    // These kinds lie on both sides of the valid range 0 to 2. The log line shows that the value
    // is read before the kind is judged.
    for (int kind : {3, -1, 100}) {
        console.lines.clear();
        EXPECT_EQ(getBraskData("coins", kind), std::nullopt) << kind;
        EXPECT_EQ(console.lines, std::vector<std::string>{kValueLine + "12"}) << kind;
    }
}

TEST_F(PreferencesTest, AChangedValueOrSignatureReadsAsNothingUntilWrittenAgain) {
    struct Case {
        std::string what;
        std::string key;     // the entry changed outside the game
        std::string value;   // what it is changed to
        std::string logged;  // the value that the read logs
    };
    std::string upperSign = getBraskDataSign("coins", "12");
    // Gives the same digest in capitals, to show that signatures are compared with regard to case.
    // The cast is there because toupper is undefined for negative values other than EOF.
    for (char& ch : upperSign) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The first two rows change the value and log the changed text; the others change the
    // signature and log the untouched "12". An empty signature counts as a wrong one, not as a
    // missing one.
    const std::vector<Case> cases = {
        {"value", "coins", "9999", "9999"},
        {"empty value", "coins", "", ""},
        {"signature", "coinssign", "0123456789abcdef0123456789abcdef", "12"},
        {"signature in capitals", "coinssign", upperSign, "12"},
        {"empty signature", "coinssign", "", "12"},
    };
    for (const Case& c : cases) {
        setBraskData("coins", "12");
        // Writes to the store directly, so the other half of the pair is not brought into line as
        // setBraskData would do.
        store().setString(c.key, c.value);

        console.lines.clear();
        EXPECT_EQ(getBraskData("coins", 1), std::nullopt) << c.what;
        EXPECT_EQ(console.lines, (std::vector<std::string>{kValueLine + c.logged, kBadSign}))
            << c.what;
        // The entries are left as they are.
        EXPECT_EQ(store().getString(c.key, "-"), c.value) << c.what;

        // Writing again replaces value and signature together, so it mends the pair whichever half
        // was changed.
        setBraskData("coins", "12");
        console.lines.clear();
        EXPECT_EQ(getBraskData("coins", 1), BraskValue(std::in_place_index<1>, "12")) << c.what;
        EXPECT_FALSE(console.contains(kBadSign)) << c.what;
    }
}

TEST_F(PreferencesTest, AMissingEntryGivesNothingSilently) {
    EXPECT_EQ(getBraskData("never", 1), std::nullopt);
    // Both halves are needed. With either one absent the read stops before it logs, so the console
    // stays empty over all three reads.
    store().setString("unsigned", "12");  // a value without its signature
    EXPECT_EQ(getBraskData("unsigned", 1), std::nullopt);
    store().setString("orphansign",
                      getBraskDataSign("orphan", "12"));  // a signature without its value
    EXPECT_EQ(getBraskData("orphan", 1), std::nullopt);
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(PreferencesTest, SignedValuesLastInThePreferenceFile) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "plimzo-signed-XXXXXX").string();
    // mkdtemp replaces the six X in place, so from here on pattern holds the name of the new
    // directory.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string file = pattern + "/prefs.dat";
    engine::PreferenceStore::install(std::make_unique<engine::FilePreferenceStore>(file));
    setBraskData("名字", "小明 the first");
    // The next line builds the new store before install lets go of the old one, so the value has
    // to be in the file by then.
    engine::PreferenceStore::get().flush();
    engine::PreferenceStore::install(std::make_unique<engine::FilePreferenceStore>(file));
    EXPECT_EQ(getBraskData("名字", 1), BraskValue(std::in_place_index<1>, "小明 the first"));
    // The store is dropped before its directory is deleted, so that it no longer works on a file
    // that is gone.
    engine::PreferenceStore::install(nullptr);
    std::filesystem::remove_all(pattern);
}

// A signed value edited in the file by hand: only that value reads as nothing; every other
// entry keeps its value, and no entry is lost by the next write.
TEST_F(PreferencesTest, AValueEditedInTheFileReadsAsNothingAndLosesNoOtherEntry) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "plimzo-edited-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string file = pattern + "/prefs.dat";
    engine::PreferenceStore::install(std::make_unique<engine::FilePreferenceStore>(file));
    setBraskData("coins", "12");
    Preferences::write(Preferences::highScore, 5);
    Preferences::write(Preferences::IsOnMusic, false);
    // Lets go of the store, so that the test can read and rewrite the file without it.
    engine::PreferenceStore::install(nullptr);
    std::string bytes;
    {
        // Binary mode keeps the bytes as they are, and the block closes the file before it is
        // written again.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        bytes = text.str();
    }
    // The space after the key keeps this from matching the "coinssign" entry, and the line break
    // pins the end of the value. The text is 11 bytes long, the same as its replacement.
    size_t at = bytes.find("s coins 12\n");
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes.replace(at, 11, "s coins 99\n");
    // The temporary stream closes at the end of the statement, so the edited bytes are written
    // before a store opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    console.lines.clear();
    engine::PreferenceStore::install(std::make_unique<engine::FilePreferenceStore>(file));
    EXPECT_EQ(Preferences::read(Preferences::highScore), 5);
    EXPECT_FALSE(Preferences::read(Preferences::IsOnMusic));
    EXPECT_EQ(getBraskData("coins", 1), std::nullopt);
    EXPECT_TRUE(console.contains("签名不正确"));
    // The stored entries are left as they are, through the next write too.
    Preferences::write(Preferences::highScore, 6);
    // The in-memory store goes in between, so that the old file store is released before a new one
    // is built on the same file.
    engine::PreferenceStore::install(std::make_unique<engine::MemoryPreferenceStore>());
    engine::PreferenceStore::install(std::make_unique<engine::FilePreferenceStore>(file));
    EXPECT_EQ(store().getString("coins", ""), "99");
    // The signature still belongs to "12" while the value says "99": the later write neither
    // repaired the pair nor dropped it.
    EXPECT_EQ(store().getString("coinssign", ""), getBraskDataSign("coins", "12"));
    EXPECT_EQ(Preferences::read(Preferences::highScore), 6);
    EXPECT_FALSE(Preferences::read(Preferences::IsOnMusic));
    engine::PreferenceStore::install(nullptr);
    std::filesystem::remove_all(pattern);
}

// ---- Protected values ---------------------------------------------------------------------

// What memory holds for a whole number: the value plus the offset.
ProtectedNumber shiftedWhole(int64_t value) {
    // Adding as unsigned wraps around modulo 2^64, where a signed sum near INT64_MAX would
    // overflow, which is undefined.
    return static_cast<uint64_t>(value) + static_cast<uint64_t>(protectOffset);
}

TEST_F(PreferencesTest, ProtectedValuesComeBackUnchanged) {
    for (double value : {250.0, 0.0, -1.0, -250.0, -1000000.0, 123456789.0}) {
        setGameValue("gold", value);
        EXPECT_EQ(getGameValue("gold"), value);
        // The plain number never stands in memory.
        EXPECT_EQ(GameValueProtectData.at("gold"), shiftedWhole(static_cast<int64_t>(value)));
    }
    setGameValue("gold", 0.25);
    // A fraction is held as a double sum, while the whole doubles above are held in the integer
    // form. 0.25 has an exact binary form, so the equality below can be strict.
    EXPECT_EQ(GameValueProtectData.at("gold"), ProtectedNumber(0.25 + protectOffset));
    EXPECT_EQ(getGameValue("gold"), 0.25);
}

// Every whole number a 64-bit store holds comes back exactly, also where a double has no
// room for the value plus the offset.
TEST_F(PreferencesTest, EveryWholeNumberOfTheStoreComesBackExactly) {
    // Besides the two ends of the range, the list has 2^53 + 1, the first whole number a double
    // cannot hold. The last value makes the stored sum exactly 0, which still has to read back as
    // a value.
    const int64_t values[] = {INT64_MAX,
                              INT64_MIN,
                              INT64_MAX - 1,
                              INT64_MIN + 1,
                              int64_t{1} << 53,
                              (int64_t{1} << 53) + 1,
                              -(int64_t{1} << 53) - 1,
                              int64_t{1} << 62,
                              9007199254740993,
                              -static_cast<int64_t>(protectOffset)};
    for (int64_t value : values) {
        SCOPED_TRACE(value);
        setGameValue("gold", value);
        GameNumber back = getGameValue("gold");
        EXPECT_TRUE(back.isWhole());
        // Compared as integers, since through doubles 2^53 and 2^53 + 1 would look equal.
        EXPECT_EQ(back.whole(), value);
        EXPECT_EQ(GameValueProtectData.at("gold"), shiftedWhole(value));
        // A whole number that a double holds comes back exactly through a double too.
        if (value != INT64_MAX && value != INT64_MAX - 1 &&
            static_cast<int64_t>(static_cast<double>(value)) == value) {
            // Only values that survive the round trip get here: 2^53 + 1 turns into 2^53 and is
            // skipped. The two largest are ruled out before the cast, because as doubles they
            // round up to 2^63, which does not fit back into int64_t.
            setGameValue("gold", static_cast<double>(value));
            EXPECT_EQ(getGameValue("gold").whole(), value);
        }
    }
}

TEST_F(PreferencesTest, NothingIsStoredAsTheOffsetAndReadsAsZero) {
    setGameValue("gold", std::nullopt);
    // Setting nothing still makes an entry, so this name reads as 0, while a name that was never
    // set throws.
    EXPECT_EQ(GameValueProtectData.at("gold"), shiftedWhole(0));
    EXPECT_EQ(getGameValue("gold"), 0.0);
}

TEST_F(PreferencesTest, SettingANameAgainKeepsOnlyTheLaterValue) {
    setGameValue("gold", 250);
    setGameValue("silver", 7);
    setGameValue("gold", -40);
    EXPECT_EQ(getGameValue("gold"), -40.0);
    EXPECT_EQ(getGameValue("silver"), 7.0);
    EXPECT_EQ(GameValueProtectData.size(), 2u);
}

TEST_F(PreferencesTest, ANameNeverSetIsReportedByName) {
    setGameValue("gold", 1);
    try {
        getGameValue("bronze");
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test too.
        FAIL() << "a name never set gave a value";
    } catch (const std::out_of_range& e) {
        // The message has to carry the missing name, so that a failed lookup can be traced to the
        // value that was asked for.
        EXPECT_NE(std::string(e.what()).find("bronze"), std::string::npos) << e.what();
    }
}

}  // namespace
