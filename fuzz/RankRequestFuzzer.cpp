// The rank server's requests as they come off the wire: the HTTP parser with the server's
// own head and body limits, then the form body. Any bytes give a request and its fields, or
// a refusal, within the limits.
#include "FuzzSupport.h"

#include "server/FormBody.h"
#include "server/HttpServer.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rankserver::HttpSettings limits;
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(limits.headerLimit));
    parser.body_limit(limits.bodyLimit);
    boost::beast::error_code ec;
    // The bytes arrive in pieces, as from a socket; what the parser did not take is handed to
    // it again with the next piece, as the server's read does.
    size_t start = 0;
    size_t end = 0;
    while (!parser.is_done() && end < size) {
        end = std::min<size_t>(size, end + 1 + (data[end] % 97));
        start += parser.put(boost::asio::buffer(data + start, end - start), ec);
        if (ec == http::error::need_more) {
            ec = {};
            continue;
        }
        if (ec) break;
    }
    if (!parser.is_done() || ec) return 0;
    const auto& request = parser.get();
    if (request.body().size() > limits.bodyLimit) fuzzing::broken("a body beyond the limit");
    std::string error;
    auto form = rankserver::FormBody::parse(request.body(), error);
    if (!form && error.empty()) fuzzing::broken("a refusal without a reason");
    return 0;
}
