// The checks a request head must pass before its body is read, where a proxy in front of the
// server and the server itself could otherwise frame the same bytes differently: the transfer
// codings, the Host field and folded header lines. A request that fails them is answered and its
// connection closed, so that no byte after the head can run as a request of its own.
#pragma once

#include <boost/beast/http/fields.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace rankserver {

struct HeadRefusal {
    int status = 400;
    std::string message;
};

class RequestHeadCheck {
public:
    // Finds folded lines (a line of the head that begins with a space or tab) in a head
    // given in pieces as it is received.
    class FoldScan {
    public:
        void feed(std::string_view bytes);
        bool folded() const { return folded_; }

    private:
        // The last two bytes fed.
        char last_[2] = {0, 0};
        bool folded_ = false;
    };

    // `version`: 11 for HTTP/1.1; `folded`: what FoldScan found in the head's bytes. Nothing
    // when the head is sound.
    static std::optional<HeadRefusal> check(const boost::beast::http::fields& fields,
                                            unsigned version, bool folded);

    // Whether `value` is a Host field value: a host name, an IPv4 address or a bracketed
    // IPv6 address, with an optional port.
    static bool validHost(std::string_view value);
};

}  // namespace rankserver
