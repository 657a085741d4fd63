#include "engine/storage/PreferenceStore.h"

#include "engine/storage/MemoryPreferenceStore.h"

namespace engine {

namespace {
std::unique_ptr<PreferenceStore>& current() {
    static std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>();
    return store;
}
}  // namespace

PreferenceStore& PreferenceStore::get() {
    return *current();
}

void PreferenceStore::install(std::unique_ptr<PreferenceStore> store) {
    // No store at all would leave every reader without defaults: an empty one stands in.
    current() = store ? std::move(store) : std::make_unique<MemoryPreferenceStore>();
}

}  // namespace engine
