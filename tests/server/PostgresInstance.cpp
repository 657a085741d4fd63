/*
 * Starts and stops real PostgreSQL and Redis servers on the loopback address for the tests to run
 * against. Each instance keeps its files in a temporary folder and takes a free port, starts its
 * server as a child process and waits until it answers before its constructor returns; the
 * destructor stops the server and deletes the folder. Ports are kept across a restart, so
 * addresses already handed out stay valid. PostgreSQL keeps its data through a stop and start,
 * while Redis saves nothing and comes back empty. A server that fails to start is reported by an
 * exception.
 */
#include "PostgresInstance.h"

#include <hiredis/hiredis.h>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace ranktest {

namespace fs = std::filesystem;

namespace {

// The newest installed PostgreSQL's server programs.
std::string postgresBin() {
    std::string best;
    // With an error code, a missing folder ends the loop at once instead of throwing. The empty
    // result is what available() reads as not installed.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        fs::path bin = e.path() / "bin";
        if (fs::exists(bin / "initdb") && (best.empty() || bin.string() > best)) best = bin;
    }
    return best;
}

// PostgreSQL refuses to run as root: then it runs as the system's `postgres` user.
std::vector<std::string> asServerUser(std::vector<std::string> argv) {
    if (geteuid() != 0) return argv;
    // The double dash ends runuser's own options, so that those after it, such as -D, reach the
    // server program.
    std::vector<std::string> wrapped{"runuser", "-u", "postgres", "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// Returns as soon as the child is started. The caller owns the process and has to collect it with
// waitpid.
pid_t spawn(const std::vector<std::string>& argv, bool quiet) {
    std::vector<char*> args;
    // These pointers lead into the strings of argv, which outlive the call. The null added after
    // them marks the end of the list.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // The program is looked up on the PATH, so bare names such as redis-server work. Errors come
    // back as the return value, and the file actions are freed before it is checked so that the
    // throw does not leak them.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

// Waits for the command to end and throws unless it exited with 0, so a command killed by a signal
// counts as failed too.
void run(const std::vector<std::string>& argv) {
    pid_t pid = spawn(argv, true);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string cmd;
        for (const auto& a : argv) cmd += a + " ";
        throw std::runtime_error("failed: " + cmd);
    }
}

bool accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

std::string scratchFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp writes the name it chose over the six X's, so pattern holds the real folder
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

}  // namespace

int freeLoopbackPort() {
    // The address below leaves the port at 0, which makes the system pick a free one; getsockname
    // then tells which. The port is no longer held after the close, so callers start their server
    // on it soon after.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool PostgresInstance::available() {
    return !postgresBin().empty() && (geteuid() != 0 || getpwnam("postgres"));
}

PostgresInstance::PostgresInstance() : dir_(scratchFolder("rank-pg-")) {
    // mkdtemp makes a folder only its owner can enter, so it must change hands before initdb runs
    // as the postgres user.
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot hand " + dir_ + " to the postgres user");
    }
    std::string bin = postgresBin();
    // The superuser is named rank and needs no password, which is what the addresses made by uri()
    // rely on.
    run(asServerUser({bin + "/initdb", "-D", dir_ + "/data", "-A", "trust", "-U", "rank",
                      "--no-sync", "-E", "UTF8", "--locale=C"}));
    port_ = freeLoopbackPort();
    start();
}

PostgresInstance::~PostgresInstance() {
    try {
        if (running_) {
            // An immediate stop skips the orderly shutdown, as the data is deleted next anyway. A
            // failure is caught because an exception must not leave a destructor.
            run(asServerUser({postgresBin() + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate",
                              "-w", "stop"}));
        }
    } catch (const std::exception&) {
        // Removed below all the same.
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// The -w option makes pg_ctl wait until the server is ready, so callers can connect on return. The
// Unix socket goes into the instance's own folder, not the system's usual one.
void PostgresInstance::start() {
    // Durability of the test cluster itself is not under test: fsync off keeps tests quick.
    run(asServerUser({postgresBin() + "/pg_ctl", "-D", dir_ + "/data", "-l", dir_ + "/log", "-w",
                      "-o",
                      "-p " + std::to_string(port_) + " -k " + dir_ +
                          " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200",
                      "start"}));
    running_ = true;
}

void PostgresInstance::stop() {
    // A fast stop disconnects the clients and shuts down in order, so start() finds the data
    // intact. Should it fail, running_ stays true and the destructor tries again.
    run(asServerUser(
        {postgresBin() + "/pg_ctl", "-D", dir_ + "/data", "-m", "fast", "-w", "stop"}));
    running_ = false;
}

std::string PostgresInstance::uri(const std::string& db) const {
    return "postgresql://rank@127.0.0.1:" + std::to_string(port_) + "/" + db;
}

std::string PostgresInstance::createDatabase() {
    std::string name = "rank" + std::to_string(++databases_);
    PGconn* c = PQconnectdb(uri().c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // libpq needs this call even when the connection failed, so it comes before the throw.
    PQfinish(c);
    if (!ok) throw std::runtime_error("cannot create database " + name);
    return uri(name);
}

bool RedisInstance::available() {
    return fs::exists("/usr/bin/redis-server");
}

RedisInstance::RedisInstance() : dir_(scratchFolder("rank-redis-")), port_(freeLoopbackPort()) {
    start();
}

RedisInstance::~RedisInstance() {
    stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void RedisInstance::start() {
    // Without daemonizing, the spawned process is the server itself, so pid_ is the one to kill.
    // The loop below gives it about five seconds, 500 looks 10 ms apart, to accept connections.
    pid_ = spawn({"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir",
                  dir_, "--save", "", "--appendonly", "no", "--daemonize", "no"},
                 true);
    for (int i = 0; i < 500 && !accepts(port_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!accepts(port_)) throw std::runtime_error("redis-server did not start");
}

void RedisInstance::stop() {
    // The guard allows a second stop, and it matters: kill with -1 would signal every process the
    // user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void RedisInstance::restartEmpty() {
    stop();  // killed: nothing saved, so it comes back empty
    start();
}

RedisCluster::RedisCluster() : dir_(scratchFolder("rank-redis-cluster-")) {
    for (int i = 0; i < MASTERS; ++i) {
        // The cluster's bus listens 10000 above each port.
        do {
            // A port above 55000 is drawn again: 55000 puts the bus at 65000, still within the
            // limit of 65535.
            ports_[i] = freeLoopbackPort();
        } while (ports_[i] > 55000);
        fs::create_directories(dir_ + "/" + std::to_string(i));
        startMaster(i);
    }
    std::vector<std::string> create{"redis-cli", "--cluster", "create"};
    for (int p : ports_) create.push_back("127.0.0.1:" + std::to_string(p));
    // No replicas makes every node a master, and the last option answers the prompt that would
    // otherwise wait for input.
    create.insert(create.end(), {"--cluster-replicas", "0", "--cluster-yes"});
    run(create);
    waitUntilOk();
}

RedisCluster::~RedisCluster() {
    for (int& pid : pids_) {
        if (pid <= 0) continue;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Each master needs its own nodes.conf, where Redis keeps the node's identity and slots. A
// restarted master reads it back and rejoins the cluster, though its keys are gone.
void RedisCluster::startMaster(int i) {
    std::string folder = dir_ + "/" + std::to_string(i);
    pids_[i] = spawn(
        {"redis-server", "--port", std::to_string(ports_[i]), "--bind", "127.0.0.1", "--dir",
         folder, "--save", "", "--appendonly", "no", "--daemonize", "no", "--cluster-enabled",
         "yes", "--cluster-config-file", folder + "/nodes.conf", "--cluster-node-timeout", "2000"},
        true);
    for (int k = 0; k < 500 && !accepts(ports_[i]); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!accepts(ports_[i])) throw std::runtime_error("redis-server did not start");
}

void RedisCluster::restartMaster(int i) {
    kill(pids_[i], SIGKILL);
    waitpid(pids_[i], nullptr, 0);
    pids_[i] = -1;
    startMaster(i);
    waitUntilOk();
}

// Every master says the cluster is ok (all slots served), within ten seconds.
void RedisCluster::waitUntilOk() {
    for (int k = 0; k < 200; ++k) {
        // The count starts again on each pass, so all masters must report ok in the same one. 200
        // passes with 50 ms between them make up the ten seconds.
        int ok = 0;
        for (int p : ports_) {
            redisContext* c = redisConnect("127.0.0.1", p);
            if (c && !c->err) {
                auto* r = static_cast<redisReply*>(redisCommand(c, "CLUSTER INFO"));
                if (r && r->type == REDIS_REPLY_STRING &&
                    std::string(r->str, r->len).find("cluster_state:ok") != std::string::npos)
                    ++ok;
                if (r) freeReplyObject(r);
            }
            // A context that failed to connect is still allocated and has to be freed; only a null
            // one is left out.
            if (c) redisFree(c);
        }
        if (ok == MASTERS) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the Redis cluster did not become ok");
}

}  // namespace ranktest
