#include "game/Preferences.h"

#include "engine/core/Console.h"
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

std::string signKey(const std::string& name) {
    return name + "sign";
}

// The whole text as a finite number, or nothing.
std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void setBraskData(const std::string& name, const std::string& value) {
    auto& store = engine::PreferenceStore::get();
    store.setString(name, value);
    store.setString(signKey(name), getBraskDataSign(name, value));
}

void setBraskData(const std::string& name, double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;  // 32 characters hold any double's shortest form
    setBraskData(name, std::string(text, end));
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
    switch (kind) {
        case 0: {
            auto number = parseNumber(value);
            if (!number) return std::nullopt;
            return BraskValue(std::in_place_index<0>, *number);
        }
        case 1:
            return BraskValue(std::in_place_index<1>, value);
        case 2:
            return BraskValue(std::in_place_index<2>, value == "true");
        default:
            return std::nullopt;
    }
}

std::string getBraskDataSign(const std::string& name, const std::string& value) {
    std::string digest = engine::md5Hex(name + value + braskSalt);
    // Without a digest no signature can match, so signed values read as nothing.
    if (digest.empty()) engine::Console::write("getBraskDataSign: MD5 is not available");
    return digest;
}

// ---- Protected values ---------------------------------------------------------------------

std::map<std::string, double> GameValueProtectData;

void setGameValue(const std::string& name, std::optional<double> value) {
    GameValueProtectData[name] = value.value_or(0.0) + protectOffset;
}

double getGameValue(const std::string& name) {
    auto it = GameValueProtectData.find(name);
    if (it == GameValueProtectData.end()) {
        throw std::out_of_range("getGameValue: no protected value was set under \"" + name + "\"");
    }
    return it->second - protectOffset;
}

}  // namespace game
