// The operator's commands beside serving: `import FILE` loads players in bulk from a players'
// file (PlayerFile) into the configured store, `export FILE` writes every player in the same
// form ('-' for standard output), `remove-player TAG IMEI` takes a player out of the store and
// off every board. Each takes the server's store and index options. With a Redis index the
// running servers see a change at their next answer; servers with their own index follow a
// removal through the store's note of it (RemovalFollower) and see an import when they restart.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace rankserver {

class OperatorTools {
public:
    // Whether `word` (the first argument) names a command.
    static bool isCommand(const std::string& word);
    // Runs the command of `args` (its name first); gives the exit status.
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static std::string usage();
};

}  // namespace rankserver
