/*
 * Turns the command line into a ServerOptions value, or into one error sentence for the operator.
 * parse() starts from the defaults, walks the arguments once as option and value pairs, and checks
 * values before it returns them; the first bad one ends the parse with nothing returned. Settings
 * that depend on several options, the backend thread count and the store needed by a streamed rank
 * index, are settled after the walk, so they do not depend on the order of the options. usage()
 * describes the same options and has to be kept in step with parse() by hand.
 */
#include "server/ServerOptions.h"

#include "config/RankProtocol.h"
#include "server/CorsPolicy.h"
#include "server/OperatorTools.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <thread>

namespace rankserver {

namespace {

// The whole text must be one number within min and max: "80x", " 80" and "+80" are refused because
// from_chars skips no blanks and takes no plus sign, and a number too large for long long comes
// back as an error. When the range test fails, out already holds the parsed number, so callers use
// it only after true.
bool toNumber(const std::string& text, long long min, long long max, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

// Fractions such as "0.5" are taken. The text "nan" parses as a number but fails out > 0, and
// "inf" fails the upper bound, so neither reaches the conversions to int in parse().
bool toSeconds(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0 && out <= 3600;
}

}  // namespace

// The service path, port and signature defaults come from the config constants and follow them.
// The other defaults in the text are plain words, so a default or range changed elsewhere has to
// be repeated here.
std::string ServerOptions::usage() {
    return "usage: rank-server [options]\n"
           "Serves the rank service: POST form fields to " +
           std::string(config::RANK_SERVICE_PATH) +
           ", JSON answers, players kept in SQLite or PostgreSQL.\n"
           "  --port N           port to listen on (default " +
           std::to_string(config::RANK_SERVICE_PORT) +
           "; 0 picks a free one)\n"
           "  --host ADDR        address to listen on (default 0.0.0.0, all interfaces)\n"
           "  --data DIR         folder of the store's file rank.sqlite3 (default var/rank,\n"
           "                     created when missing)\n"
           "  --store S          the store: sqlite:PATH, or postgres://[USER@]HOST[:PORT]/DB\n"
           "                     (a password comes from PGPASSWORD or ~/.pgpass, never the\n"
           "                     command line; default: SQLite in the data folder)\n"
           "  --rank R           the rank index: memory (default) or redis://HOST[:PORT][/DB],\n"
           "                     shared by every server of one deployment, or\n"
           "                     stream+redis://HOST[:PORT][/DB]: each server keeps the whole\n"
           "                     index in memory, loaded from PostgreSQL, and follows the changes\n"
           "                     every server appends to one stream in Redis (needs a postgres://\n"
           "                     store)\n"
           "  --stream-length N  changes the stream keeps (default 100000); a server further\n"
           "                     behind loads its index from PostgreSQL again\n"
           "  --pool N           connections to PostgreSQL (default: the worker count)\n"
           "  --pg-connect-timeout S    seconds to make a PostgreSQL connection (default 5,\n"
           "                     at least 2)\n"
           "  --pg-statement-timeout S  seconds one statement may take (default 10)\n"
           "  --pg-pool-wait S   seconds to wait for a free connection of the pool (default 2);\n"
           "                     past any of these the request is answered 503\n"
           "  --redis-connect-timeout S seconds to make a Redis connection (default 1)\n"
           "  --redis-timeout S  seconds to wait for one Redis answer (default 1); while Redis\n"
           "                     is down, connections are tried again after a pause that\n"
           "                     doubles up to 5 s\n"
           "  --workers N        event loop threads (default: the processor count, at most 8)\n"
           "  --backend-threads N  threads for store and index work (default: the --pool\n"
           "                     value on PostgreSQL, four per worker on SQLite); reads\n"
           "                     from the memory index stay on the loops\n"
           "  --backend-queue N  requests that may wait for a backend thread (default 256);\n"
           "                     beyond them the answer is 503 with Retry-After at once\n"
           "  --max-connections N  open client connections at most (default 4096); when\n"
           "                     full the connection idle longest is closed for a new one\n"
           "  --max-per-address N  open connections from one client address at most\n"
           "                     (default 256)\n"
           "  --admin-port N     serve GET /metrics (Prometheus text format) on this port;\n"
           "                     off by default, 0 picks a free one\n"
           "  --admin-host ADDR  address of the admin listener (default 127.0.0.1)\n"
           "  --max-list N       the longest list answered (default 100)\n"
           "  --list-cache-mb N  megabytes the cached lists may take in all (default 64; 0\n"
           "                     keeps none)\n"
           "  --read-timeout S   seconds a request may take to arrive (default 10)\n"
           "  --sign-separator C the character between identifier and score in a score's\n"
           "                     signature (default " +
           std::string(1, config::RANK_SIGN_SEPARATOR) +
           "); must match the clients' --rank-sign-separator\n"
           "  --sign-case lower|upper  the signature's hexadecimal letters (default " +
           (config::RANK_SIGN_LOWER_CASE ? "lower" : "upper") +
           "); must match the\n"
           "                     clients' --rank-sign-case\n"
           "  --access-log PATH  file for one line per request; '-' standard error (default),\n"
           "                     'none' no log\n"
           "  --allow-origin ORIGIN  a web page (http://host:port) that may call the service\n"
           "                     from a browser; repeat for more; none by default\n"
           "  --help             this text\n"
           "At start one line 'rank-server listening on ADDR:PORT' goes to standard output.\n"
           "With --admin-port a second line 'rank-server admin on ADDR:PORT' follows.\n"
           "Operator commands (they take the store options above):\n" +
           OperatorTools::usage() +
           "SIGTERM or SIGINT stops it gracefully; SIGHUP reopens the access log file.\n";
}

namespace {

// A libpq address with a password in it: USER:PASSWORD@ before the host, or password= among
// its parameters.
bool holdsPassword(const std::string& uri) {
    std::string rest = uri.substr(uri.find("://") + 3);
    std::string authority = rest.substr(0, rest.find_first_of("/?"));
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
        return true;
    std::size_t q = rest.find('?');
    if (q == std::string::npos) return false;
    std::string params = rest.substr(q);
    // Lower case makes "?Password=" match too. The leading ? or & ties the match to a whole
    // parameter name, so "sslpassword=" does not count.
    for (char& c : params) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return params.find("?password=") != std::string::npos ||
           params.find("&password=") != std::string::npos;
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    ServerOptions o;
    o.http.port = config::RANK_SERVICE_PORT;
    // hardware_concurrency() may return 0 when the count is unknown; two workers are used then. A
    // machine with 16 gets 8.
    unsigned cores = std::thread::hardware_concurrency();
    o.http.workers = static_cast<int>(cores == 0 ? 2 : std::min(cores, 8u));
    bool backendThreadsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Help takes no value and does not end the walk, so a mistake further on is still
            // reported as an error.
            o.help = true;
            continue;
        }
        // From here on each option needs a value. This test comes before the name is known, so a
        // misspelt option standing last is told it needs a value, while the same one followed by a
        // value reaches "unknown option" at the end.
        if (i + 1 >= args.size()) {
            error =
                a.rfind("--", 0) == 0 ? "option " + a + " needs a value" : "unknown argument " + a;
            return std::nullopt;
        }
        // The next argument is taken as it is, even when it begins with dashes, and the index
        // moves past it so that it is not read as an option. A repeated option overwrites the
        // earlier value, except --allow-origin, which adds.
        const std::string& v = args[++i];
        long long n = 0;
        if (a == "--port") {
            if (!toNumber(v, 0, 65535, n)) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            o.http.port = static_cast<int>(n);
        } else if (a == "--host") {
            o.http.host = v;
        } else if (a == "--data") {
            if (v.empty()) {
                error = "--data needs a folder";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--store") {
            // "sqlite:" is 7 characters long, so a longer text has a path after it.
            bool sqlite = v.rfind("sqlite:", 0) == 0 && v.size() > 7;
            bool postgres = v.rfind("postgres://", 0) == 0 || v.rfind("postgresql://", 0) == 0;
            if (!sqlite && !postgres) {
                error = "--store needs sqlite:PATH or a postgres:// address";
                return std::nullopt;
            }
            // Tested before the address is stored; the message leaves the address out, so the
            // password is not repeated in the output.
            if (postgres && holdsPassword(v)) {
                error =
                    "--store: a password does not belong on the command line, where other "
                    "users can read it; put it in PGPASSWORD or ~/.pgpass";
                return std::nullopt;
            }
            o.store = v;
        } else if (a == "--rank") {
            // Just the scheme is checked here; host, port and database number are left as written.
            if (v != "memory" && v.rfind("redis://", 0) != 0 &&
                v.rfind("stream+redis://", 0) != 0) {
                error = "--rank needs memory, a redis:// or a stream+redis:// address";
                return std::nullopt;
            }
            o.rank = v;
        } else if (a == "--stream-length") {
            if (!toNumber(v, 1000, 100000000, n)) {
                error = "--stream-length needs a number from 1000 to 100000000";
                return std::nullopt;
            }
            o.streamLength = static_cast<std::size_t>(n);
        } else if (a == "--pool") {
            if (!toNumber(v, 1, 256, n)) {
                error = "--pool needs a number from 1 to 256";
                return std::nullopt;
            }
            o.poolSize = static_cast<int>(n);
        } else if (a == "--pg-connect-timeout" || a == "--pg-statement-timeout" ||
                   a == "--pg-pool-wait" || a == "--redis-connect-timeout" ||
                   a == "--redis-timeout") {
            double seconds = 0;
            if (!toSeconds(v, seconds)) {
                error = a + " needs seconds above 0, at most 3600";
                return std::nullopt;
            }
            // Rounded up, so that a tiny value never becomes 0: 0.0004 s gives 1 ms and 0.25 s
            // gives 250 ms. The largest, 3600 s, is 3600000 ms and fits an int.
            int ms = static_cast<int>(std::ceil(seconds * 1000));
            if (a == "--pg-connect-timeout") {
                // This timeout is kept in whole seconds, again rounded up: 1.2 becomes 2.
                o.postgresTimeouts.connectS = static_cast<int>(std::ceil(seconds));
            } else if (a == "--pg-statement-timeout") {
                o.postgresTimeouts.statementMs = ms;
            } else if (a == "--pg-pool-wait") {
                o.postgresTimeouts.poolWaitMs = ms;
            } else if (a == "--redis-connect-timeout") {
                o.redisTimeouts.connectMs = ms;
            } else {
                o.redisTimeouts.commandMs = ms;
            }
        } else if (a == "--workers") {
            if (!toNumber(v, 1, 256, n)) {
                error = "--workers needs a number from 1 to 256";
                return std::nullopt;
            }
            o.http.workers = static_cast<int>(n);
        } else if (a == "--backend-threads") {
            if (!toNumber(v, 1, 1024, n)) {
                error = "--backend-threads needs a number from 1 to 1024";
                return std::nullopt;
            }
            o.http.backendThreads = static_cast<int>(n);
            // Remembered apart, so that the default worked out after the loop does not overwrite a
            // given count.
            backendThreadsGiven = true;
        } else if (a == "--backend-queue") {
            if (!toNumber(v, 0, 1'000'000, n)) {
                error = "--backend-queue needs a number from 0 to 1000000";
                return std::nullopt;
            }
            o.http.backendQueue = static_cast<std::size_t>(n);
        } else if (a == "--max-connections") {
            if (!toNumber(v, 1, 1'000'000, n)) {
                error = "--max-connections needs a number from 1 to 1000000";
                return std::nullopt;
            }
            o.http.maxConnections = static_cast<std::size_t>(n);
        } else if (a == "--max-per-address") {
            if (!toNumber(v, 1, 1'000'000, n)) {
                error = "--max-per-address needs a number from 1 to 1000000";
                return std::nullopt;
            }
            o.http.maxPerAddress = static_cast<std::size_t>(n);
        } else if (a == "--admin-port") {
            if (!toNumber(v, 0, 65535, n)) {
                error = "--admin-port needs a number from 0 to 65535";
                return std::nullopt;
            }
            o.http.adminPort = static_cast<int>(n);
        } else if (a == "--admin-host") {
            o.http.adminHost = v;
        } else if (a == "--max-list") {
            if (!toNumber(v, 1, 100000, n)) {
                error = "--max-list needs a number from 1 to 100000";
                return std::nullopt;
            }
            o.limits.maxListLength = static_cast<std::size_t>(n);
        } else if (a == "--list-cache-mb") {
            if (!toNumber(v, 0, 65536, n)) {
                error = "--list-cache-mb needs a number from 0 to 65536";
                return std::nullopt;
            }
            // Megabytes to bytes: 64 << 20 is 67108864, and 0 stays 0.
            o.limits.listCacheBytes = static_cast<std::size_t>(n) << 20;
        } else if (a == "--read-timeout") {
            // Written straight into the options; a refused value goes no further, as o is dropped
            // on return.
            if (!toSeconds(v, o.http.readTimeoutS)) {
                error = "--read-timeout needs seconds above 0, at most 3600";
                return std::nullopt;
            }
        } else if (a == "--sign-separator") {
            // The client takes one visible ASCII character; so does the server.
            if (v.size() != 1 || v[0] <= ' ' || v[0] >= 0x7F) {
                // A byte above 0x7F ends here whether char is signed or not: as a negative number
                // it is below the space, as a positive one it is above 0x7F.
                error = "--sign-separator needs one visible ASCII character";
                return std::nullopt;
            }
            o.limits.sign.separator = v[0];
        } else if (a == "--sign-case") {
            if (v != "lower" && v != "upper") {
                error = "--sign-case needs lower or upper";
                return std::nullopt;
            }
            o.limits.sign.lowerCase = v == "lower";
        } else if (a == "--access-log") {
            o.accessLog = v;
        } else if (a == "--allow-origin") {
            if (!CorsPolicy::isOrigin(v)) {
                error = "--allow-origin needs an origin such as http://example.org:8080";
                return std::nullopt;
            }
            o.http.allowedOrigins.push_back(v);
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // PostgreSQL: as many backend threads as the store has connections (more would only wait
    // for one). SQLite commits the writes waiting together, so more waiting writers make
    // larger groups per flush of the disk.
    if (!backendThreadsGiven) {
        bool postgres = o.store.rfind("postgres", 0) == 0;
        o.http.backendThreads =
            postgres ? (o.poolSize > 0 ? o.poolSize : o.http.workers) : 4 * o.http.workers;
    }
    // Tested here and not at --rank, because --store may come later on the line. An empty store
    // fails the test too, so the default SQLite store cannot be combined with a streamed index.
    if (o.streamRank() && o.store.rfind("postgres", 0) != 0) {
        error = "--rank stream+redis:// needs a postgres:// store, the changes' store of record";
        return std::nullopt;
    }
    return o;
}

}  // namespace rankserver
