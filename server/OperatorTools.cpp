/*
 * Runs the operator's commands against the store that the given options open. The run method
 * checks the arguments, parses the options after them and calls one of three functions, turning
 * exceptions into a message and an exit code. Import pulls lines through LineReader and feeds
 * parsed players to the store one at a time; export walks the store and writes the same line form;
 * removal takes the player from the store and then from a shared index. Servers with an index of
 * their own are not touched from here.
 */
#include "server/OperatorTools.h"

#include "server/Deployment.h"
#include "server/PlayerFile.h"
#include "server/RecentScores.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

namespace rankserver {

namespace {

// The file's lines, read in large blocks; a line longer than the bound is an error rather
// than a line held whole in memory.
class LineReader {
public:
    explicit LineReader(std::FILE* f) : f_(f) {}
    // The next line without its line feed; nothing at the end of the file.
    std::optional<std::string_view> next() {
        for (;;) {
            std::size_t lf = buffer_.find('\n', start_);
            if (lf != std::string::npos) {
                std::string_view line(buffer_.data() + start_, lf - start_);
                start_ = lf + 1;
                return line;
            }
            // Checked before each further read, so the buffer holds at most the bound plus one
            // block.
            if (buffer_.size() - start_ > PlayerFile::MAX_LINE_BYTES) {
                throw PlayerFile::BadLine("longer than " +
                                          std::to_string(PlayerFile::MAX_LINE_BYTES) + " bytes");
            }
            // Lines already handed out are dropped here, which invalidates their views: a caller
            // must be done with one line before asking for the next.
            buffer_.erase(0, start_);
            start_ = 0;
            if (eof_) {
                // Text after the last line feed still counts as a line. It moves to last_ so that
                // its view outlives the emptied buffer, and the following call finds nothing and
                // ends.
                if (buffer_.empty()) return std::nullopt;
                last_ = std::move(buffer_);
                buffer_.clear();
                return std::string_view(last_);
            }
            std::size_t had = buffer_.size();
            buffer_.resize(had + BLOCK);
            std::size_t got = std::fread(buffer_.data() + had, 1, BLOCK, f_);
            buffer_.resize(had + got);
            // A short read means either the end or an error, and only ferror tells them apart.
            if (got < BLOCK) {
                if (std::ferror(f_)) throw std::runtime_error("cannot read the file");
                eof_ = true;
            }
        }
    }

private:
    static constexpr std::size_t BLOCK = 1 << 20;
    std::FILE* f_;
    std::string buffer_;
    std::string last_;
    std::size_t start_ = 0;
    bool eof_ = false;
};

struct FileCloser {
    // The unique_ptr calls this for a non-null file only, so a failed open needs no check here.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A running server with an index of its own learns of an import only when it builds it.
const char* const OWN_INDEX_NOTE =
    "running servers with the memory index show the imported players once they restart; with "
    "a Redis index they show them at once";

int importPlayers(const std::string& path, const ServerOptions& options, std::ostream& out,
                  std::ostream& err) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        err << "rank-server import: cannot open " << path << "\n";
        return 1;
    }
    Deployment d = Deployment::open(options);
    LineReader reader(f.get());
    std::size_t lineNo = 0;
    std::size_t count = 0;
    try {
        count = d.store->importRecords([&](PlayerRecord& p) {
            // Loops past lines that parse to no player, because returning false would tell the
            // store that the records are over.
            for (;;) {
                std::optional<std::string_view> line = reader.next();
                // Lines without a player count too, so a parse error names the line's place in the
                // file and not the player's.
                ++lineNo;
                if (!line) return false;
                std::optional<PlayerRecord> parsed = PlayerFile::parse(*line, options.limits);
                if (parsed) {
                    p = std::move(*parsed);
                    return true;
                }
            }
        });
    } catch (const PlayerFile::BadLine& e) {
        err << "rank-server import: " << path << ":" << lineNo << ": " << e.what()
            << "; nothing was imported\n";
        return 1;
    }
    // A shared index is rebuilt from the store here. An index held inside the server processes is
    // out of reach, hence the note printed below.
    if (options.rank != "memory" && !options.streamRank())
        d.index->rebuild(*d.store, SystemClock().now());
    out << "rank-server import: " << count << " players from " << path << "\n";
    if (options.rank == "memory" || options.streamRank())
        out << "rank-server import: " << OWN_INDEX_NOTE << "\n";
    return 0;
}

int exportPlayers(const std::string& path, const ServerOptions& options, std::ostream& out,
                  std::ostream& err) {
    // Stays empty when writing to stdout, so that stdout is not closed on return.
    File owned;
    std::FILE* f = stdout;
    if (path != "-") {
        owned.reset(std::fopen(path.c_str(), "wb"));
        if (!owned) {
            err << "rank-server export: cannot write " << path << "\n";
            return 1;
        }
        f = owned.get();
    }
    Deployment d = Deployment::open(options);
    std::size_t count = 0;
    std::string text = PlayerFile::header();
    text.push_back('\n');
    d.store->forEachPlayer(SystemClock().now(), [&](const PlayerRecord& p) {
        PlayerRecord kept = p;
        kept.recent = RecentScores::withoutRepeats(p.recent);
        text += PlayerFile::line(kept);
        text.push_back('\n');
        ++count;
        // Text goes out in pieces of about 1 MiB, so a large store is not held whole in memory.
        if (text.size() >= (1 << 20)) {
            std::fwrite(text.data(), 1, text.size(), f);
            text.clear();
        }
    });
    std::fwrite(text.data(), 1, text.size(), f);
    // The results of the single writes are not looked at: the stream's error flag stays set after
    // a failed one, and the flush brings out errors on bytes still buffered, such as a full disk.
    if (std::fflush(f) != 0 || std::ferror(f)) {
        err << "rank-server export: writing " << path << " failed\n";
        return 1;
    }
    if (path != "-") out << "rank-server export: " << count << " players to " << path << "\n";
    return 0;
}

int removePlayer(const std::string& tag, const std::string& imei, const ServerOptions& options,
                 std::ostream& out, std::ostream& err) {
    Deployment d = Deployment::open(options);
    // The store comes before the index: since the index is rebuilt from the store, a later rebuild
    // drops the player even if the index step fails.
    if (!d.store->removePlayer(tag, imei)) {
        err << "rank-server remove-player: no player " << imei << " in " << tag << "\n";
        return 1;
    }
    out << "rank-server remove-player: removed " << imei << " from " << tag << "\n";
    // Servers with an index of their own follow the store's note of the removal.
    if (options.rank == "memory" || options.streamRank()) return 0;
    try {
        d.index->remove(tag, imei);
    } catch (const StoreError& e) {
        err << "rank-server remove-player: " << e.what()
            << "; the servers drop the player at their next rebuild of the index\n";
        return 1;
    }
    return 0;
}

}  // namespace

bool OperatorTools::isCommand(const std::string& word) {
    return word == "import" || word == "export" || word == "remove-player";
}

std::string OperatorTools::usage() {
    return "       rank-server import FILE [store options]\n"
           "       rank-server export FILE|- [store options]\n"
           "       rank-server remove-player TAG IMEI [store options]\n"
           "import loads players from FILE into the store (a player already there is replaced),\n"
           "all or nothing; export writes every player in the same form; remove-player takes a\n"
           "player out of the store and off every board. Store options: --data, --store,\n"
           "--rank and the time-outs, as for serving. FILE: one player a line, tab-separated\n"
           "TAG IMEI NAME WORDS BEST RECENT; BEST and each of RECENT (space-separated, oldest\n"
           "first) as VALUE@MS; \\N for none, \\\\ \\t \\n \\r \\# escapes (see the README).\n";
}

// The first argument must be a word isCommand accepts: an empty list makes at() throw outside the
// try, and the last branch takes what is neither import nor export as a removal.
int OperatorTools::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string& command = args.at(0);
    std::size_t positional = command == "remove-player" ? 2 : 1;
    // For remove-player TAG IMEI three arguments are needed and options start at index 3; for
    // import and export two are, with options from index 2.
    if (args.size() < 1 + positional) {
        err << "rank-server " << command << ": missing arguments\n" << usage();
        // Misuse of the command line returns 2, while a command that was understood but failed
        // returns 1.
        return 2;
    }
    std::string error;
    std::optional<ServerOptions> options = ServerOptions::parse(
        std::vector<std::string>(args.begin() + 1 + static_cast<std::ptrdiff_t>(positional),
                                 args.end()),
        error);
    if (!options) {
        err << "rank-server " << command << ": " << error << "\n" << usage();
        return 2;
    }
    try {
        if (command == "import") return importPlayers(args[1], *options, out, err);
        if (command == "export") return exportPlayers(args[1], *options, out, err);
        return removePlayer(args[1], args[2], *options, out, err);
    } catch (const std::exception& e) {
        err << "rank-server " << command << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace rankserver
