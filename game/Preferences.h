// The game's persisted preferences and its two small value facilities.
//
// - The index of preference keys: the one place where each key's name, type and default
//   live, with typed read and write helpers over the process's preference store.
// - Signed values: a text stored under a key together with its signature under the key
//   followed by "sign", so that a value changed outside the game reads as nothing.
// - Protected values: numbers held in memory shifted by a fixed offset, so that the plain
//   number never stands in memory. They are never persisted.
//
// No rule of the game uses the signed or the protected values; they serve whoever needs them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace game {

// ---- The index of preference keys ---------------------------------------------------------

struct BoolKey {
    const char* name;   // the key in the store
    bool defaultValue;  // what a read gives while the key was never written
};

struct IntKey {
    const char* name;      // the key in the store
    int64_t defaultValue;  // what a read gives while the key was never written
};

// A text key without a default: a read tells "never written" apart.
struct TextKey {
    const char* name;  // the key in the store
};

namespace Preferences {

inline constexpr BoolKey IsOnMusic{"IsOnMusic", true};    // the music switch
inline constexpr BoolKey IsOnEffect{"IsOnEffect", true};  // the effect switch
inline constexpr IntKey highScore{"highScore", 0};        // the best score of any run
inline constexpr BoolKey initName{"initName", false};     // the rank service accepted the name
inline constexpr TextKey name{"name"};                    // the player's name for the rank service

bool read(BoolKey key);
int64_t read(IntKey key);
// Nothing while the key was never written.
std::optional<std::string> read(TextKey key);

void write(BoolKey key, bool value);
void write(IntKey key, int64_t value);
void write(TextKey key, const std::string& value);

}  // namespace Preferences

// ---- Signed values ------------------------------------------------------------------------

// A signed value as read: the alternative's index is the kind asked for (0 a number, 1 the
// text, 2 a boolean).
using BraskValue = std::variant<double, std::string, bool>;

// Stores `value` under `name` and its signature under `name` + "sign".
void setBraskData(const std::string& name, const std::string& value);
// A number is stored as its shortest decimal text ("12", "0.5").
void setBraskData(const std::string& name, double value);

// The value under `name` if its signature matches, converted by `kind`: 0 a number (nothing
// when the text is not one), 1 the text, 2 true for exactly "true" and false otherwise; any
// other kind gives nothing. Once both entries exist the value is logged before the check,
// and a mismatch is logged too; a missing entry gives nothing silently.
std::optional<BraskValue> getBraskData(const std::string& name, int kind);

// The signature of `value` under `name`: the MD5 digest of name, value and the salt joined
// together, as 32 lowercase hexadecimal digits.
std::string getBraskDataSign(const std::string& name, const std::string& value);

// ---- Protected values ---------------------------------------------------------------------

// A number set as or read from a protected value: a whole number (any 64-bit one) or a
// fraction. It reads as a double wherever one is wanted.
class GameNumber {
public:
    GameNumber(std::nullopt_t) {}  // nothing, which stands for 0
    GameNumber(std::optional<double> value) : GameNumber(value.value_or(0.0)) {}
    // A whole double within the 64-bit range is a whole number.
    GameNumber(double value);
    template <typename T>
    requires std::is_integral_v<T> &&
        (!std::is_same_v<T, bool>)&&(std::is_signed_v<T> || sizeof(T) < sizeof(int64_t))
            GameNumber(T value)
        : value_(static_cast<int64_t>(value)) {}

    bool isWhole() const { return std::holds_alternative<int64_t>(value_); }
    // The whole number; for a fraction, the fraction rounded toward zero.
    int64_t whole() const;
    double toDouble() const;
    operator double() const { return toDouble(); }

private:
    std::variant<int64_t, double> value_ = int64_t{0};
};

// A protected value as held in memory: the value plus the offset, exactly for a whole number
// (64-bit arithmetic that wraps around, so every whole number comes back) and as a double for
// a fraction.
using ProtectedNumber = std::variant<uint64_t, double>;

// Every protected value by name. Empty at start-up.
extern std::map<std::string, ProtectedNumber> GameValueProtectData;

// Sets the value under `name`, replacing any earlier one; nothing stands for 0.
void setGameValue(const std::string& name, GameNumber value);
// The value last set under `name`: whole numbers come back exactly, fractions may come back
// rounded by the shift. Reading a name that was never set is the caller's error:
// it throws std::out_of_range naming the name.
GameNumber getGameValue(const std::string& name);

}  // namespace game
