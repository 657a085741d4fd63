// Where and how the rank client talks to the rank service: the one home of its settings.
// Defaults come from config/RankProtocol.h, which our rank server reads too. Each setting can
// be overridden by the environment and then by the command line, both through set() so that
// every value is checked the same way:
//
//   key            command line           environment                  default
//   host           --rank-host H          PLIMZO_RANK_HOST             127.0.0.1
//   port           --rank-port N          PLIMZO_RANK_PORT             9080
//   path           --rank-path P          PLIMZO_RANK_PATH             /rankManager/phone/...
//   fallback-imei  --rank-fallback-imei   PLIMZO_RANK_FALLBACK_IMEI    17 decimal digits
//   sign-separator --rank-sign-separator  PLIMZO_RANK_SIGN_SEPARATOR   |
//   sign-case      --rank-sign-case       PLIMZO_RANK_SIGN_CASE        lower (or upper)
//   timeout        --rank-timeout S       PLIMZO_RANK_TIMEOUT          15 (seconds)
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvendel {

struct RankSettings {
    std::string host;            // a host name, an IPv4 address or an IPv6 address
    int port = 0;                // 1..65535
    std::string path;            // begins with '/'
    std::string fallbackImei;    // sent as "imei" when the host gives no identifier at all
    char signSeparator = '|';    // between identifier and score in the signed text
    bool signLowerCase = true;   // the signature's hexadecimal letters
    double timeoutSeconds = 15;  // a request not completed by then reports "error"

    // The protocol's defaults.
    static RankSettings defaults();

    // Sets one value by its key (table above) from text. When the value is not acceptable the
    // settings stay unchanged and the reason comes back ("not a port (1-65535)").
    std::optional<std::string> set(std::string_view key, std::string_view value);

    // Applies every PLIMZO_RANK_* variable that is set. A bad value writes one console line
    // and keeps the value before it. `getenv` stands in for the process environment in tests.
    void applyEnvironment(const std::function<const char*(const char*)>& getenv);
    void applyEnvironment();

    // "http://host:port/path".
    std::string url() const;

    // The keys in the order of the table, and their command-line and environment names.
    static const std::vector<std::string>& keys();
    static std::string optionName(std::string_view key);       // "--rank-host"
    static std::string environmentName(std::string_view key);  // "PLIMZO_RANK_HOST"
};

// The settings every request uses; change them before making requests.
RankSettings& rankSettings();

}  // namespace orvendel
