// The browser build's HTTP client: the same interface over Emscripten's fetch (the browser's
// own request machinery), with the desktop client's rules: plain HTTP only, the form as the
// body, the same time limit, the same body cap and the same failure codes (libcurl's numbers,
// so that log lines and callers read alike: 1 other scheme, 7 no answer, 23 body too large,
// 28 time limit).
//
// A page cannot wait for the network, so both deliveries hand completions over at poll(),
// the first frame after the answer came.
#include "engine/net/HttpClient.h"

#include "engine/core/Director.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace engine {

namespace {

constexpr int kUnsupportedProtocol = 1;
constexpr int kCouldNotConnect = 7;
constexpr int kBodyTooLarge = 23;
constexpr int kTimedOut = 28;

unsigned long timeoutMillis(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = 15;
    return static_cast<unsigned long>(std::clamp(seconds * 1000.0, 1.0, 24.0 * 3600 * 1000));
}

}  // namespace

struct HttpClient::Impl {
    struct Transfer {
        RequestId id = 0;
        std::string form;  // the request body; the fetch reads it until it ends
        emscripten_fetch_t* fetch = nullptr;
        double startedMs = 0;
        unsigned long timeoutMs = 0;
        Completion done;
        bool finished = false;
        HttpResult result;
    };

    std::map<RequestId, std::unique_ptr<Transfer>> transfers;  // by id: oldest first
    RequestId nextId = 1;
    Delivery delivery = Delivery::AsTheyArrive;

    static Transfer* transferOf(emscripten_fetch_t* f) {
        return static_cast<Transfer*>(f->userData);
    }

    static void fail(Transfer& t, int code, std::string text) {
        t.finished = true;
        t.result = {};
        t.result.errorCode = code;
        t.result.errorText = std::move(text);
    }

    static void close(Transfer& t) {
        if (!t.fetch) return;
        emscripten_fetch_t* f = t.fetch;
        t.fetch = nullptr;
        emscripten_fetch_close(f);
    }

    // Any answer, whatever its status, is a completed request; only no answer is a failure.
    static void onEnd(emscripten_fetch_t* f) {
        Transfer* t = transferOf(f);
        if (!t || t->finished) return;
        if (f->status == 0) {
            const bool late =
                emscripten_get_now() - t->startedMs >= static_cast<double>(t->timeoutMs);
            if (late) {
                fail(*t, kTimedOut, "time limit reached");
            } else {
                fail(*t, kCouldNotConnect, "no answer from the server");
            }
        } else if (f->numBytes > kMaxBodyBytes) {
            fail(*t, kBodyTooLarge, "answer larger than the client accepts");
        } else {
            t->finished = true;
            t->result.completed = true;
            t->result.status = f->status;
            t->result.body.assign(f->data, static_cast<size_t>(f->numBytes));
        }
        close(*t);
    }

    // Gives up an answer as soon as it is known to be too large. The fetch is closed when the
    // failure is delivered, not here: the browser's fetch goes on writing into its record after
    // this callback returns, so closing (freeing) it now would have it write into freed memory.
    static void onProgress(emscripten_fetch_t* f) {
        Transfer* t = transferOf(f);
        if (!t || t->finished) return;
        if (f->totalBytes > kMaxBodyBytes || f->dataOffset + f->numBytes > kMaxBodyBytes) {
            fail(*t, kBodyTooLarge, "answer larger than the client accepts");
        }
    }

    void start(Transfer& t, const HttpRequest& request) {
        if (!request.url.starts_with("http://")) {
            fail(t, kUnsupportedProtocol, "only http:// is supported");
            return;
        }
        t.form = formEncode(request.fields);
        t.timeoutMs = timeoutMillis(request.timeoutSeconds);
        t.startedMs = emscripten_get_now();
        static const char* const headers[] = {"Content-Type", "application/x-www-form-urlencoded",
                                              nullptr};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::copy_n("POST", 5, attr.requestMethod);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.requestHeaders = headers;
        attr.requestData = t.form.data();
        attr.requestDataSize = t.form.size();
        attr.timeoutMSecs = t.timeoutMs;
        attr.userData = &t;
        attr.onsuccess = &Impl::onEnd;
        attr.onerror = &Impl::onEnd;
        attr.onprogress = &Impl::onProgress;
        t.fetch = emscripten_fetch(&attr, request.url.c_str());
        if (!t.fetch) fail(t, kCouldNotConnect, "the browser refused the request");
    }

    void deliver(RequestId id) {
        auto it = transfers.find(id);
        if (it == transfers.end() || !it->second->finished) return;
        // Out of the table first: the completion may start new requests.
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        // A fetch given up while it was still reading stops now, outside its own callbacks.
        if (t->fetch) t->fetch->userData = nullptr;
        close(*t);
        Director& d = Director::get();
        if (t->done) d.guard([&] { t->done(t->result); });
        d.afterCallback();
    }

    void dropAll() {
        for (auto& [id, t] : transfers) {
            // The fetch may still call back: it must find nobody.
            if (t->fetch) t->fetch->userData = nullptr;
            close(*t);
        }
        transfers.clear();
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    impl_->dropAll();
}

HttpClient& HttpClient::get() {
    static HttpClient client;
    return client;
}

HttpClient::RequestId HttpClient::post(const HttpRequest& request, Completion done) {
    auto t = std::make_unique<Impl::Transfer>();
    t->id = impl_->nextId++;
    t->done = std::move(done);
    Impl::Transfer& ref = *t;
    impl_->transfers.emplace(ref.id, std::move(t));
    impl_->start(ref, request);
    return ref.id;
}

void HttpClient::poll(int) {
    std::vector<RequestId> ready;
    for (const auto& [id, t] : impl_->transfers) {
        if (t->finished) ready.push_back(id);
    }
    for (RequestId id : ready) impl_->deliver(id);
}

void HttpClient::setDelivery(Delivery delivery) {
    impl_->delivery = delivery;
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
