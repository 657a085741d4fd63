// The rank service protocol's fixed values and default settings, shared by the toolkit's
// client and our rank server: both sides must agree on every one of them.
#pragma once

namespace config {

// The service's TCP port: fixed by the protocol (a test may point either side elsewhere).
constexpr int RANK_SERVICE_PORT = 9080;
// The one path every request is posted to.
constexpr const char* RANK_SERVICE_PATH = "/rankManager/phone/GetRankAction2.action";
// The host the client reaches by default: the local rank server.
constexpr const char* RANK_SERVICE_HOST = "127.0.0.1";
// The identifier sent when the host gives no device identifier at all (17 decimal digits).
constexpr const char* RANK_FALLBACK_IMEI = "86201900000000001";
// The character between identifier and score in the text whose MD5 signs a score.
constexpr char RANK_SIGN_SEPARATOR = '|';
// The signature's hexadecimal digits are lower case (false: upper case).
constexpr bool RANK_SIGN_LOWER_CASE = true;
// A request that has not completed after this many seconds fails.
constexpr double RANK_REQUEST_TIMEOUT_S = 15.0;

}  // namespace config
