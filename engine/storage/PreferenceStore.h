// The persistent key-value store with typed entries (boolean, integer, text), each read
// with a default. Every write reaches the disk crash-safely and writes a `pref` trace event.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual bool getBool(const std::string& key, bool defaultValue) const = 0;
    virtual int64_t getInt(const std::string& key, int64_t defaultValue) const = 0;
    virtual std::string getString(const std::string& key,
                                  const std::string& defaultValue) const = 0;
    // Whether a text entry exists (an absent text reads as its default).
    virtual bool hasString(const std::string& key) const = 0;

    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setInt(const std::string& key, int64_t value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;

    // Returns once every write made before it has reached the disk (at once for a store that
    // keeps nothing on disk). The platform calls it on pause, on focus loss and at exit.
    virtual void flush() {}

    // The process's store (an in-memory one until the platform installs its own).
    static PreferenceStore& get();
    // Replaces the process's store; no store puts back an empty in-memory one.
    static void install(std::unique_ptr<PreferenceStore> store);
};

}  // namespace engine
