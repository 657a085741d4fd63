// A preference store that keeps its entries in memory only: the process's store until the
// platform installs a file-backed one, and the base of that one.
#pragma once

#include "engine/storage/PreferenceEntries.h"
#include "engine/storage/PreferenceStore.h"

namespace engine {

class MemoryPreferenceStore : public PreferenceStore {
public:
    MemoryPreferenceStore() = default;
    explicit MemoryPreferenceStore(PreferenceEntries entries) : entries_(std::move(entries)) {}

    // An entry stored with another type reads as the default.
    bool getBool(const std::string& key, bool defaultValue) const override;
    int64_t getInt(const std::string& key, int64_t defaultValue) const override;
    std::string getString(const std::string& key, const std::string& defaultValue) const override;
    bool hasString(const std::string& key) const override;

    // A write replaces any entry under the key, whatever its type, and writes a `pref` trace event.
    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, int64_t value) override;
    void setString(const std::string& key, const std::string& value) override;

protected:
    const PreferenceEntries& entries() const { return entries_; }
    // Replaces every entry at once, without a write or a trace event (a store's first read).
    void loadEntries(PreferenceEntries entries) { entries_ = std::move(entries); }
    // Called after every change, before its trace event; keeping the entries elsewhere is the
    // subclass's business.
    virtual void persist() {}

private:
    void store(const std::string& key, PreferenceValue value);

    PreferenceEntries entries_;
};

}  // namespace engine
