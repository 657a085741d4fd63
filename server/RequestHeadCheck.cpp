/*
 * Decides from the parsed fields of a request head, plus one flag gathered from its raw bytes,
 * whether the request may go on. FoldScan has to see the bytes as they arrive, because folding is
 * looked for in the raw text and not in the parsed fields; its result is then handed to check().
 * That method tests folding, transfer codings and Host in this order and returns the first refusal
 * it meets, or nothing. FoldScan alone keeps state between calls, so each head needs a fresh one.
 */
#include "server/RequestHeadCheck.h"

#include <vector>

namespace rankserver {

namespace http = boost::beast::http;

namespace {

// Only ASCII letters change, whatever the process locale is.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The codings of every Transfer-Encoding field in order, names only, in lower case; empty list
// elements are skipped as the list syntax allows.
std::vector<std::string> transferCodings(const http::fields& fields) {
    std::vector<std::string> codings;
    auto [first, last] = fields.equal_range(http::field::transfer_encoding);
    for (auto it = first; it != last; ++it) {
        std::string_view v(it->value().data(), it->value().size());
        while (!v.empty()) {
            std::size_t comma = v.find(',');
            // With no comma left, substr takes the whole rest and v becomes empty, which ends the
            // loop. "gzip;q=1, , Chunked" gives gzip and chunked.
            std::string_view item = v.substr(0, comma);
            v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
            item = trimmed(item.substr(0, item.find(';')));
            if (!item.empty()) codings.push_back(lower(item));
        }
    }
    return codings;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// unreserved / sub-delims of a reg-name (percent escapes are checked apart).
bool isNameChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c)) return true;
    return std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

}  // namespace

bool RequestHeadCheck::validHost(std::string_view value) {
    std::string_view host = value;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        std::size_t close = host.find(']');
        // Refuses an unclosed bracket and the empty "[]", where close is 1.
        if (close == std::string_view::npos || close < 2) return false;
        for (char c : host.substr(1, close - 1)) {
            if (!isHex(c) && c != ':' && c != '.') return false;
        }
        std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
        }
    } else {
        std::size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
        for (std::size_t i = 0; i < host.size(); ++i) {
            if (host[i] == '%') {
                // Two hex digits must follow: in "a%4" i is 1 and i + 2 reaches the size 3, so it
                // is refused.
                if (i + 2 >= host.size() || !isHex(host[i + 1]) || !isHex(host[i + 2])) {
                    return false;
                }
                i += 2;
            } else if (!isNameChar(host[i])) {
                return false;
            }
        }
        // ":80" is refused, yet a wholly empty value passes, as does an empty port in "host:".
        if (host.empty() && colon != std::string_view::npos) return false;
    }
    if (port.size() > 5) return false;
    for (char c : port) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// last_ outlives the call, so a CR LF that ends one piece and a space that begins the next are
// still found. folded_ is never cleared.
void RequestHeadCheck::FoldScan::feed(std::string_view bytes) {
    for (char c : bytes) {
        if ((c == ' ' || c == '\t') && last_[0] == '\r' && last_[1] == '\n') folded_ = true;
        last_[0] = last_[1];
        last_[1] = c;
    }
}

std::optional<HeadRefusal> RequestHeadCheck::check(const http::fields& fields, unsigned version,
                                                   bool folded) {
    // A line that begins with a space or tab continues the field above it (obsolete line
    // folding); proxies disagree on what it means.
    if (folded) return HeadRefusal{400, "folded header lines are not accepted"};

    if (fields.count(http::field::transfer_encoding) > 0) {
        std::vector<std::string> codings = transferCodings(fields);
        // "chunked, gzip" and "chunked, chunked" get the 400 below, while "gzip, chunked" passes
        // on to the 501.
        std::size_t chunked = 0;
        for (const auto& c : codings) chunked += c == "chunked" ? 1 : 0;
        // Without chunked last the body has no end that both sides agree on; chunked twice
        // is no framing either.
        if (codings.empty() || codings.back() != "chunked" || chunked != 1) {
            return HeadRefusal{400, "Transfer-Encoding must end in a single chunked"};
        }
        if (codings.size() > 1) {
            return HeadRefusal{501, "only the chunked transfer coding is understood"};
        }
    }

    std::size_t hosts = fields.count(http::field::host);
    // Counted before the lookup, since find would return just one of several.
    if (hosts > 1) return HeadRefusal{400, "more than one Host field"};
    if (hosts == 0) {
        // HTTP/1.0 clients may leave it out.
        if (version >= 11) return HeadRefusal{400, "missing Host field"};
    } else {
        auto host = fields.find(http::field::host);
        if (!validHost({host->value().data(), host->value().size()})) {
            return HeadRefusal{400, "bad Host field"};
        }
    }
    return std::nullopt;
}

}  // namespace rankserver
