// Decodes images on a thread of its own while frames go on, so that a loading screen can
// have every image of the game decoded and uploaded a little each frame instead of all in
// one. Only the decoding runs on that thread: reading the files, the console lines and the
// image cache stay on the game's thread, and the decoded images reach the cache there.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace engine {

class Image;

class ImagePreloader {
public:
    ImagePreloader();
    // Stops the thread; what it decoded and nobody took is freed.
    ~ImagePreloader();
    ImagePreloader(const ImagePreloader&) = delete;
    ImagePreloader& operator=(const ImagePreloader&) = delete;

    // Queues images by asset path (one already queued is not queued twice).
    void add(const std::vector<std::string>& assetPaths);
    // One frame's share: moves decoded images into the image cache and hands each to `ready`
    // (the window makes its texture), then reads the next files for the thread, until
    // `budget` has passed. Each call moves at least one decoded image, if there is one.
    void step(std::chrono::microseconds budget, const std::function<void(const Image&)>& ready);
    // For the image cache, when `assetPath` is asked for: true and the decoded surface (null
    // when it cannot be decoded, the console line written) if this preloader had it, waiting
    // while the thread is decoding it. False if it had not (nothing was decoded ahead).
    bool take(const std::string& assetPath, SDL_Surface*& surface);
    // Nothing queued, being decoded or decoded and not yet taken.
    bool idle() const;

private:
    struct Job {
        std::string path;
        std::string bytes;  // the file, read on the game's thread
        std::string fullPath;
    };
    struct Decoded {
        std::string path;
        SDL_Surface* surface = nullptr;
        std::string error;  // the console line of a failure
    };

    void work();
    void feed();

    std::vector<std::string> unread_;  // game's thread only: paths whose files are not read yet

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a job came, or the preloader is going
    std::condition_variable done_;  // the thread finished a job
    std::deque<Job> jobs_;
    std::string decoding_;  // the path on the thread now, or empty
    std::deque<Decoded> decoded_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
