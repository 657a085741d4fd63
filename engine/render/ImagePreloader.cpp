#include "engine/render/ImagePreloader.h"

#include "engine/core/Assets.h"
#include "engine/core/Console.h"
#include "engine/render/Image.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <system_error>

namespace engine {

namespace {
// Images between reading and the cache at any time: the thread has the next file at hand, the
// bytes and pixels held stay few, and no frame takes in more than this many.
constexpr size_t kAhead = 2;
}  // namespace

ImagePreloader::ImagePreloader() = default;

ImagePreloader::~ImagePreloader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& d : decoded_) SDL_FreeSurface(d.surface);
}

void ImagePreloader::add(const std::vector<std::string>& assetPaths) {
    for (const auto& path : assetPaths) {
        if (std::find(unread_.begin(), unread_.end(), path) == unread_.end())
            unread_.push_back(path);
    }
    if (thread_.joinable() || unread_.empty()) return;
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error& e) {
        // Nothing is lost: every image is still decoded when it is first asked for.
        Console::write(std::string("images are not decoded ahead: no thread for it (") + e.what() +
                       ")");
        unread_.clear();
    }
}

void ImagePreloader::step(std::chrono::microseconds budget,
                          const std::function<void(const Image&)>& ready) {
    const auto start = std::chrono::steady_clock::now();
    auto spent = [&] { return std::chrono::steady_clock::now() - start >= budget; };
    for (bool moved = false; !moved || !spent(); moved = true) {
        std::string path;
        {
            std::lock_guard lock(mutex_);
            if (decoded_.empty()) break;
            path = decoded_.front().path;
        }
        // The cache takes the decoded surface from here (take()).
        auto image = ImageCache::get(path);
        {
            // An image the cache got some other way meanwhile: the copy decoded here is spare.
            std::lock_guard lock(mutex_);
            if (!decoded_.empty() && decoded_.front().path == path) {
                SDL_FreeSurface(decoded_.front().surface);
                decoded_.pop_front();
            }
        }
        ready(*image);
    }
    while (!unread_.empty() && !spent()) {
        {
            std::lock_guard lock(mutex_);
            if (jobs_.size() + (decoding_.empty() ? 0 : 1) + decoded_.size() >= kAhead) break;
        }
        std::string path = unread_.front();
        unread_.erase(unread_.begin());
        auto full = Assets::resolve(path);
        if (!full) {
            // The cache says it is missing and keeps an empty image, as when it is asked for.
            ImageCache::get(path);
            continue;
        }
        std::optional<std::string> bytes = Assets::readFile(*full);
        std::lock_guard lock(mutex_);
        if (!bytes) {
            // Its console line is written; it becomes an empty image when it is taken.
            decoded_.push_back({path, nullptr, {}});
            continue;
        }
        jobs_.push_back({path, std::move(*bytes), *full});
        wake_.notify_one();
    }
}

bool ImagePreloader::take(const std::string& assetPath, SDL_Surface*& surface) {
    auto unread = std::find(unread_.begin(), unread_.end(), assetPath);
    if (unread != unread_.end()) {
        unread_.erase(unread);
        return false;
    }
    std::string error;
    {
        std::unique_lock lock(mutex_);
        auto job = std::find_if(jobs_.begin(), jobs_.end(),
                                [&](const Job& j) { return j.path == assetPath; });
        if (job != jobs_.end()) {
            jobs_.erase(job);
            return false;
        }
        done_.wait(lock, [&] { return decoding_ != assetPath; });
        auto d = std::find_if(decoded_.begin(), decoded_.end(),
                              [&](const Decoded& x) { return x.path == assetPath; });
        if (d == decoded_.end()) return false;
        surface = d->surface;
        error = std::move(d->error);
        decoded_.erase(d);
    }
    if (!error.empty()) Console::write(error);
    return true;
}

bool ImagePreloader::idle() const {
    std::lock_guard lock(mutex_);
    return unread_.empty() && jobs_.empty() && decoding_.empty() && decoded_.empty();
}

void ImagePreloader::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            decoding_ = job.path;
        }
        Decoded d{job.path, nullptr, {}};
        d.surface = decodeImageRgba(job.bytes, job.fullPath, d.error);
        {
            std::lock_guard lock(mutex_);
            decoded_.push_back(std::move(d));
            decoding_.clear();
        }
        done_.notify_all();
    }
}

}  // namespace engine
