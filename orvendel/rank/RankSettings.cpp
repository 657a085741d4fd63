#include "orvendel/rank/RankSettings.h"

#include "config/RankProtocol.h"
#include "engine/core/Console.h"
#include "engine/core/DecimalText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orvendel {

namespace {

constexpr double kMaxTimeoutSeconds = 3600;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A host becomes part of a URL: only the characters of a host name or an address may pass,
// so that no setting can smuggle a path, a user or another scheme into the request.
bool validHost(std::string_view h) {
    // 253 is the longest a DNS name can be in text form. The empty check also makes the front()
    // calls below valid.
    if (h.empty() || h.size() > 253) return false;
    // A colon marks an IPv6 address, so "localhost:80" is refused here: its 'l' is no hexadecimal
    // digit. Brackets are dropped for the check alone; set() stores "[::1]" with them and url()
    // allows for that.
    if (h.find(':') != std::string_view::npos) {
        if (h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
        return !h.empty() && std::all_of(h.begin(), h.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        });
    }
    return h.front() != '-' && h.front() != '.' && std::all_of(h.begin(), h.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
           });
}

bool validPath(std::string_view p) {
    return !p.empty() && p.front() == '/' && std::all_of(p.begin(), p.end(), [](char c) {
        return c > ' ' && c < 0x7F && c != '?' && c != '#' && c != '%';
    });
}

std::string quoted(std::string_view v) {
    return "\"" + std::string(v) + "\"";
}

}  // namespace

RankSettings RankSettings::defaults() {
    RankSettings s;
    s.host = config::RANK_SERVICE_HOST;
    s.port = config::RANK_SERVICE_PORT;
    s.path = config::RANK_SERVICE_PATH;
    s.fallbackImei = config::RANK_FALLBACK_IMEI;
    s.signSeparator = config::RANK_SIGN_SEPARATOR;
    s.signLowerCase = config::RANK_SIGN_LOWER_CASE;
    s.timeoutSeconds = config::RANK_REQUEST_TIMEOUT_S;
    return s;
}

std::optional<std::string> RankSettings::set(std::string_view key, std::string_view value) {
    if (key == "host") {
        if (!validHost(value)) return "not a host name or address";
        host = value;
    } else if (key == "port") {
        int p = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), p);
        if (ec != std::errc{} || end != value.data() + value.size() || p < 1 || p > 65535)
            return "not a port (1-65535)";
        port = p;
    } else if (key == "path") {
        if (!validPath(value)) return "not a path (it begins with /, no ? # % or spaces)";
        path = value;
    } else if (key == "fallback-imei") {
        if (value.size() != 17 || !std::all_of(value.begin(), value.end(), isDigit))
            return "not 17 decimal digits";
        fallbackImei = value;
    } else if (key == "sign-separator") {
        if (value.size() != 1 || value[0] <= ' ' || value[0] >= 0x7F)
            return "not one visible ASCII character";
        signSeparator = value[0];
    } else if (key == "sign-case") {
        if (value != "lower" && value != "upper") return "neither lower nor upper";
        signLowerCase = value == "lower";
    } else if (key == "timeout") {
        const std::optional<double> parsed = engine::parseDecimal(value);
        const double s = parsed.value_or(0);
        if (!parsed || !std::isfinite(s) || s <= 0 || s > kMaxTimeoutSeconds)
            return "not a time limit in seconds (above 0, at most 3600)";
        timeoutSeconds = s;
    } else {
        return "no rank setting named " + quoted(key);
    }
    return std::nullopt;
}

void RankSettings::applyEnvironment(const std::function<const char*(const char*)>& getenv) {
    for (const auto& key : keys()) {
        const std::string name = environmentName(key);
        const char* value = getenv(name.c_str());
        // Null means not set. A variable set to empty text still goes to set(), which refuses it
        // for each key, so it gets a console line.
        if (!value) continue;
        if (auto error = set(key, value))
            engine::Console::write("rank settings: " + name + " " + quoted(value) +
                                   " ignored: " + *error);
    }
}

void RankSettings::applyEnvironment() {
    applyEnvironment([](const char* name) { return std::getenv(name); });
}

std::string RankSettings::url() const {
    const bool v6 = host.find(':') != std::string::npos && host.front() != '[';
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + path;
}

const std::vector<std::string>& RankSettings::keys() {
    static const std::vector<std::string> k = {
        "host", "port", "path", "fallback-imei", "sign-separator", "sign-case", "timeout"};
    return k;
}

std::string RankSettings::optionName(std::string_view key) {
    return "--rank-" + std::string(key);
}

std::string RankSettings::environmentName(std::string_view key) {
    std::string name = "PLIMZO_RANK_";
    // "sign-case" becomes "PLIMZO_RANK_SIGN_CASE".
    for (char c : key) name.push_back(c == '-' ? '_' : static_cast<char>(std::toupper(c)));
    return name;
}

RankSettings& rankSettings() {
    // Built from the defaults at the first call; later calls return the same object with its
    // changes.
    static RankSettings settings = RankSettings::defaults();
    return settings;
}

}  // namespace orvendel
