/*
 * Runs form POSTs on one libcurl multi handle and hands each result to its completion. post()
 * files a Transfer in a table by id and attaches its easy handle; progress() moves all transfers
 * and marks the ended ones through finish() or fail(); deliver() takes a marked one out of the
 * table and calls back. In AsTheyArrive mode poll() makes the deliveries, in AtStartInstant mode a
 * clock timer per request does. Table, handle and mode are shared without a lock, so calls belong
 * on one thread.
 */
#include "engine/net/HttpClient.h"

#include "engine/action/Clock.h"
#include "engine/core/Director.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// libcurl enforces the time limit itself; this margin only catches a transfer that libcurl
// failed to end, so that nothing waits for ever.
constexpr auto kDeadlineMargin = std::chrono::seconds(1);
// The longest single wait of the headless delivery, so that the deadline is checked often.
constexpr int kAwaitSliceMs = 50;

// NaN, infinite, zero and negative limits become 15 s. The rest is held between 1 ms and one day:
// 0.0001 s gives 1, not 0, which libcurl would read as no limit.
long timeoutMillis(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = 15;
    return static_cast<long>(std::clamp(seconds * 1000.0, 1.0, 24.0 * 3600 * 1000));
}

}  // namespace

struct HttpClient::Impl {
    // libcurl holds pointers to the form, the error buffer and the Transfer itself, so the object
    // must keep its address while the handle lives; the table therefore stores unique_ptrs.
    struct Transfer {
        RequestId id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string form;  // the request body; libcurl reads it in place
        std::string body;  // the answer so far
        bool overflow = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        Completion done;
        Micros startedAt = 0;
        SteadyClock::time_point deadline;
        // Set once the result is final; the entry then stays in the table until deliver() takes
        // it.
        bool finished = false;
        bool timerScheduled = false;
        HttpResult result;

        // Has no multi handle to detach from, so an attached transfer must go through
        // release(multi) before it is destroyed.
        ~Transfer() { release(nullptr); }
        // The order matters: detach from the multi handle, clean up the easy handle, then free the
        // header list it was using. Nulling the pointers makes a second call harmless.
        void release(CURLM* multi) {
            if (easy) {
                if (multi) curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                easy = nullptr;
            }
            if (headers) curl_slist_free_all(headers);
            headers = nullptr;
        }
    };

    CURLM* multi = nullptr;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;  // by id: oldest first
    RequestId nextId = 1;
    Delivery delivery = Delivery::AsTheyArrive;

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // A body of exactly 8388608 bytes still passes; the flag lets finish() replace libcurl's
        // generic write error with the real cause.
        if (t->body.size() + n > kMaxBodyBytes) {
            t->overflow = true;
            return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
        }
        t->body.append(data, n);
        return n;
    }

    // Discards any partial answer, so a failed result carries only the code and a text; an empty
    // text falls back to libcurl's wording for the code.
    void fail(Transfer& t, int code, const std::string& text) {
        t.release(multi);
        t.finished = true;
        t.result = {};
        t.result.errorCode = code;
        t.result.errorText = text.empty() ? curl_easy_strerror(static_cast<CURLcode>(code)) : text;
        t.body.clear();
    }

    void finish(Transfer& t, CURLcode code) {
        if (code != CURLE_OK) {
            std::string text =
                t.overflow ? "answer larger than the client accepts" : std::string(t.errorBuffer);
            fail(t, code, text);
            return;
        }
        long status = 0;
        // Must come before release(), which frees the handle the status is read from.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.release(multi);
        t.finished = true;
        t.result.completed = true;
        t.result.status = status;
        t.result.body = std::move(t.body);
    }

    // One non-blocking step of every transfer; marks the ones that have ended.
    void progress() {
        if (!multi) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            auto it = transfers.find(static_cast<RequestId>(reinterpret_cast<uintptr_t>(priv)));
            // The result code is passed by value because msg does not survive the removal of its
            // handle inside finish().
            if (it != transfers.end() && !it->second->finished)
                finish(*it->second, msg->data.result);
        }
        // Deadlines are checked after the messages are read, so an answer that ended in this same
        // step still counts.
        const auto now = SteadyClock::now();
        for (auto& [id, t] : transfers) {
            if (!t->finished && now > t->deadline)
                fail(*t, CURLE_OPERATION_TIMEDOUT, "time limit reached");
        }
    }

    bool anyRunning() const {
        return std::any_of(transfers.begin(), transfers.end(),
                           [](const auto& e) { return !e.second->finished; });
    }

    void wait(int ms) {
        // With nothing running, curl_multi_poll would sleep the full time for no reason.
        if (multi && ms > 0 && anyRunning()) curl_multi_poll(multi, nullptr, 0, ms, nullptr);
    }

    void deliver(RequestId id) {
        auto it = transfers.find(id);
        // The id may have gone since it was noted, for instance when an earlier completion called
        // reset().
        if (it == transfers.end() || !it->second->finished) return;
        // Out of the table first: the completion may start new requests.
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        Director& d = Director::get();
        if (t->done) d.guard([&] { t->done(t->result); });
        d.afterCallback();
    }

    // The headless delivery: waits in wall time until request `id` has ended, then
    // delivers it.
    void awaitAndDeliver(RequestId id) {
        for (;;) {
            // progress() marks entries but does not erase them, so this iterator stays valid
            // across it. Its deadline check is also what bounds the loop.
            auto it = transfers.find(id);
            if (it == transfers.end()) return;
            progress();
            if (it->second->finished) break;
            wait(kAwaitSliceMs);
        }
        deliver(id);
    }

    void scheduleDelivery(Transfer& t) {
        // One timer per request, though setDelivery() may visit the same request again.
        if (t.timerScheduled) return;
        t.timerScheduled = true;
        RequestId id = t.id;
        Director& d = Director::get();
        // Holds the id, not the Transfer, which may be gone when the timer fires.
        auto timer = std::make_shared<FunctionTimer>([this, id](Micros) { awaitAndDeliver(id); });
        // A request started at 2 s and switched to this mode at 5 s is due at 5 s, as its own
        // instant has passed.
        d.clock().schedule(timer, std::max(t.startedAt, d.now()));
    }

    // Failures here are recorded through fail() instead of being returned, so they reach the
    // completion like any network failure. Data moves only once progress() runs.
    void start(Transfer& t, const HttpRequest& request) {
        t.easy = curl_easy_init();
        if (!t.easy) {
            fail(t, CURLE_FAILED_INIT, "");
            return;
        }
        const long timeout = timeoutMillis(request.timeoutSeconds);
        t.deadline = SteadyClock::now() + std::chrono::milliseconds(timeout) + kDeadlineMargin;
        t.form = formEncode(request.fields);
        // No "Expect: 100-continue" round trip; the form is what the server parses.
        t.headers = curl_slist_append(nullptr, "Expect:");
        t.headers = curl_slist_append(t.headers, "Content-Type: application/x-www-form-urlencoded");
        CURL* e = t.easy;
        // curl's private pointer carries the transfer's id; it is never dereferenced.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        auto* privateId = reinterpret_cast<char*>(static_cast<uintptr_t>(t.id));
        curl_easy_setopt(e, CURLOPT_PRIVATE, privateId);
        // libcurl copies this string, so the caller's request need not outlive post(); the POST
        // fields below are not copied, hence t.form.
        curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
        // Only plain HTTP, never a redirect elsewhere, never a proxy picked up from the
        // environment: the request goes exactly where the settings say.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.form.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.form.size()));
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        if (!multi) {
            fail(t, CURLE_FAILED_INIT, "the HTTP client could not start");
            return;
        }
        if (CURLMcode m = curl_multi_add_handle(multi, e); m != CURLM_OK)
            fail(t, CURLE_FAILED_INIT, curl_multi_strerror(m));
    }

    void dropAll() {
        // Detached here because ~Transfer cannot do it.
        for (auto& [id, t] : transfers) t->release(multi);
        transfers.clear();
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
}

// Teardown runs in reverse: easy handles, multi handle, then the library.
HttpClient::~HttpClient() {
    impl_->dropAll();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    curl_global_cleanup();
}

HttpClient& HttpClient::get() {
    static HttpClient client;
    return client;
}

HttpClient::RequestId HttpClient::post(const HttpRequest& request, Completion done) {
    auto t = std::make_unique<Impl::Transfer>();
    t->id = impl_->nextId++;
    t->done = std::move(done);
    t->startedAt = Director::get().now();
    Impl::Transfer& ref = *t;
    // Filed before start(), which may fail at once; even then the completion waits for poll() or
    // the timer. The reference stays valid because only the pointer moves.
    impl_->transfers.emplace(ref.id, std::move(t));
    impl_->start(ref, request);
    if (impl_->delivery == Delivery::AtStartInstant) impl_->scheduleDelivery(ref);
    return ref.id;
}

void HttpClient::poll(int waitMs) {
    impl_->wait(waitMs);
    impl_->progress();
    if (impl_->delivery != Delivery::AsTheyArrive) return;
    // Ids are gathered first, since deliver() erases entries and a completion may add some,
    // changing the table mid-loop.
    std::vector<RequestId> ready;
    for (const auto& [id, t] : impl_->transfers) {
        if (t->finished) ready.push_back(id);
    }
    for (RequestId id : ready) impl_->deliver(id);
}

void HttpClient::setDelivery(Delivery delivery) {
    impl_->delivery = delivery;
    if (delivery != Delivery::AtStartInstant) return;
    // Requests already in flight need timers too, as poll() stops delivering in this mode.
    // Switching back does not withdraw them; whichever delivers first leaves the other nothing to
    // find.
    for (auto& [id, t] : impl_->transfers) impl_->scheduleDelivery(*t);
}

HttpClient::Delivery HttpClient::delivery() const {
    return impl_->delivery;
}

size_t HttpClient::inFlight() const {
    return impl_->transfers.size();
}

void HttpClient::reset() {
    impl_->dropAll();
    impl_->delivery = Delivery::AsTheyArrive;
    impl_->nextId = 1;
}

}  // namespace engine
