/*
 * Keeps values in three ways: plain preferences addressed by typed keys, signed preferences
 * checked against an MD5 digest when read, and numbers held in memory shifted by a constant. A
 * signed value takes two string entries, and setter and getter both derive the signature through
 * getBraskDataSign. Protected numbers live only in GameValueProtectData and end with the process.
 */
#include "game/Preferences.h"

#include "engine/core/Console.h"
#include "engine/core/DecimalText.h"
#include "engine/net/Digest.h"
#include "engine/storage/PreferenceStore.h"
#include "game/ProtectSettings.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace game {

// ---- The index of preference keys ---------------------------------------------------------

namespace Preferences {

bool read(BoolKey key) {
    return engine::PreferenceStore::get().getBool(key.name, key.defaultValue);
}

int64_t read(IntKey key) {
    return engine::PreferenceStore::get().getInt(key.name, key.defaultValue);
}

std::optional<std::string> read(TextKey key) {
    const auto& store = engine::PreferenceStore::get();
    // Asking first keeps a stored empty text distinct from a key that was never written.
    if (!store.hasString(key.name)) return std::nullopt;
    return store.getString(key.name, "");
}

void write(BoolKey key, bool value) {
    engine::PreferenceStore::get().setBool(key.name, value);
}

void write(IntKey key, int64_t value) {
    engine::PreferenceStore::get().setInt(key.name, value);
}

void write(TextKey key, const std::string& value) {
    engine::PreferenceStore::get().setString(key.name, value);
}

}  // namespace Preferences

// ---- Signed values ------------------------------------------------------------------------

namespace {

// "gold" is signed under "goldsign", so no other value may be stored under that second name.
std::string signKey(const std::string& name) {
    return name + "sign";
}

// The whole text as a finite number, or nothing.
std::optional<double> parseNumber(const std::string& text) {
    std::optional<double> value = engine::parseDecimal(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

void setBraskData(const std::string& name, const std::string& value) {
    auto& store = engine::PreferenceStore::get();
    store.setString(name, value);
    // Both entries must change together: a value rewritten without its signature is refused by
    // getBraskData.
    store.setString(signKey(name), getBraskDataSign(name, value));
}

void setBraskData(const std::string& name, double value) {
    setBraskData(name, engine::shortestDecimal(value));
}

std::optional<BraskValue> getBraskData(const std::string& name, int kind) {
    const auto& store = engine::PreferenceStore::get();
    const std::string sign = signKey(name);
    if (!store.hasString(name) || !store.hasString(sign)) return std::nullopt;
    const std::string value = store.getString(name, "");
    engine::Console::write("getBraskData nowValue   " + value);
    // An empty signature is never valid: it is what a failed digest gives.
    const std::string expected = getBraskDataSign(name, value);
    if (expected.empty() || expected != store.getString(sign, "")) {
        engine::Console::write("签名不正确");
        return std::nullopt;
    }
    // The kind is also the index of the alternative returned: 0 number, 1 text, 2 boolean. The
    // caller must know which one was stored, as the entry does not record it.
    switch (kind) {
        case 0: {
            auto number = parseNumber(value);
            if (!number) return std::nullopt;
            return BraskValue(std::in_place_index<0>, *number);
        }
        case 1:
            return BraskValue(std::in_place_index<1>, value);
        case 2:
            // Any text but exactly "true" reads as false, not as nothing.
            return BraskValue(std::in_place_index<2>, value == "true");
        default:
            return std::nullopt;
    }
}

std::string getBraskDataSign(const std::string& name, const std::string& value) {
    // The name is digested too, so a value copied with its signature to another name does not
    // normally match. Changing the order or the salt invalidates the signatures already stored.
    std::string digest = engine::md5Hex(name + value + braskSalt);
    // Without a digest no signature can match, so signed values read as nothing.
    if (digest.empty()) engine::Console::write("getBraskDataSign: MD5 is not available");
    return digest;
}

// ---- Protected values ---------------------------------------------------------------------

namespace {
// The offset as a whole number, for the exact shift of whole numbers.
constexpr uint64_t kWholeOffset = static_cast<uint64_t>(protectOffset);
}  // namespace

// 3.0 is kept as the integer 3, while 2.5, NaN and 1e300 stay doubles. The upper bound is
// exclusive because 2^63 itself does not fit, and casting it would be undefined.
GameNumber::GameNumber(double value) {
    // -2^63 and every whole double below 2^63 are int64 values.
    if (std::isfinite(value) && std::trunc(value) == value && value >= -9223372036854775808.0 &&
        value < 9223372036854775808.0) {
        value_ = static_cast<int64_t>(value);
    } else {
        value_ = value;
    }
}

// Fractions are cut towards zero, 2.9 to 2 and -2.9 to -2, and values out of range are clamped
// before the cast.
int64_t GameNumber::whole() const {
    if (const int64_t* w = std::get_if<int64_t>(&value_)) return *w;
    double v = std::get<double>(value_);
    if (!(v > -9223372036854775808.0)) return INT64_MIN;  // NaN included
    if (v >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(v);
}

double GameNumber::toDouble() const {
    if (const int64_t* w = std::get_if<int64_t>(&value_)) return static_cast<double>(*w);
    return std::get<double>(value_);
}

std::map<std::string, ProtectedNumber> GameValueProtectData;

void setGameValue(const std::string& name, GameNumber value) {
    if (value.isWhole()) {
        // Unsigned arithmetic wraps instead of overflowing: -1 becomes 2^64 - 1, the sum wraps to
        // the offset less 1, and getGameValue's subtraction brings back -1.
        GameValueProtectData[name] = static_cast<uint64_t>(value.whole()) + kWholeOffset;
    } else {
        // This shift is in floating point, so the last digits of a fraction may be rounded.
        GameValueProtectData[name] = value.toDouble() + protectOffset;
    }
}

GameNumber getGameValue(const std::string& name) {
    // find is used because operator[] would insert a zero entry for an unknown name instead of
    // letting the call throw.
    auto it = GameValueProtectData.find(name);
    if (it == GameValueProtectData.end()) {
        throw std::out_of_range("getGameValue: no protected value was set under \"" + name + "\"");
    }
    if (const uint64_t* shifted = std::get_if<uint64_t>(&it->second))
        return static_cast<int64_t>(*shifted - kWholeOffset);
    return std::get<double>(it->second) - protectOffset;
}

}  // namespace game
