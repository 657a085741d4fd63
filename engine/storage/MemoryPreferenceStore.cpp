/*
 * Answers typed reads from one map and sends each write through a single method, which updates the
 * map, has the subclass persist it and then traces it.
 */
#include "engine/storage/MemoryPreferenceStore.h"

#include "engine/core/Trace.h"

namespace engine {

namespace {

// Null for a missing key and for a value of another type alike, which is how both come to read as
// the default. The pointer leads into the map.
template <typename T>
const T* find(const PreferenceEntries& entries, const std::string& key) {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

bool MemoryPreferenceStore::getBool(const std::string& key, bool defaultValue) const {
    const bool* value = find<bool>(entries_, key);
    return value ? *value : defaultValue;
}

int64_t MemoryPreferenceStore::getInt(const std::string& key, int64_t defaultValue) const {
    const int64_t* value = find<int64_t>(entries_, key);
    return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::getString(const std::string& key,
                                             const std::string& defaultValue) const {
    const std::string* value = find<std::string>(entries_, key);
    return value ? *value : defaultValue;
}

bool MemoryPreferenceStore::hasString(const std::string& key) const {
    return find<std::string>(entries_, key) != nullptr;
}

void MemoryPreferenceStore::setBool(const std::string& key, bool value) {
    store(key, value);
}

void MemoryPreferenceStore::setInt(const std::string& key, int64_t value) {
    store(key, value);
}

void MemoryPreferenceStore::setString(const std::string& key, const std::string& value) {
    store(key, value);
}

void MemoryPreferenceStore::store(const std::string& key, PreferenceValue value) {
    Trace::Fields fields;
    fields["key"] = key;
    // Must come before the move below, which may leave a string empty.
    std::visit([&](const auto& v) { fields["value"] = v; }, value);
    entries_[key] = std::move(value);
    // Comes after the map is updated, because a subclass reads the new state through entries().
    persist();
    Trace::event("pref", fields);
}

}  // namespace engine
