// A throw-away PostgreSQL server for tests: a new cluster (initdb) in a temporary folder,
// listening on a free loopback port, run as an unprivileged user (the `postgres` system user
// when the tests run as root), stopped and removed when the object goes.
#pragma once

#include <string>

namespace ranktest {

class PostgresInstance {
public:
    // Whether PostgreSQL's server programs are installed.
    static bool available();

    PostgresInstance();
    ~PostgresInstance();
    PostgresInstance(const PostgresInstance&) = delete;
    PostgresInstance& operator=(const PostgresInstance&) = delete;

    int port() const { return port_; }
    // A libpq URI of database `db`.
    std::string uri(const std::string& db = "postgres") const;
    // Makes a new empty database and gives its URI.
    std::string createDatabase();

    // Stops the server (fast shutdown) and starts it again on the same port and folder.
    void stop();
    void start();

private:
    std::string dir_;
    int port_ = 0;
    bool running_ = false;
    int databases_ = 0;
};

// A throw-away redis-server on a free loopback port, its folder under the temporary folder.
class RedisInstance {
public:
    static bool available();

    RedisInstance();
    ~RedisInstance();
    RedisInstance(const RedisInstance&) = delete;
    RedisInstance& operator=(const RedisInstance&) = delete;

    int port() const { return port_; }
    std::string uri() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    // Stops the server without saving and starts it again, empty, on the same port.
    void restartEmpty();
    void stop();
    void start();

private:
    std::string dir_;
    int port_ = 0;
    int pid_ = -1;
};

// Three throw-away redis-server masters on loopback joined into one Redis Cluster (no
// replicas, snapshots off), each in its own folder under the temporary folder.
class RedisCluster {
public:
    static constexpr int MASTERS = 3;

    RedisCluster();
    ~RedisCluster();
    RedisCluster(const RedisCluster&) = delete;
    RedisCluster& operator=(const RedisCluster&) = delete;

    int port(int master) const { return ports_[master]; }
    std::string uri(int master) const {
        return "redis://127.0.0.1:" + std::to_string(port(master));
    }
    // Kills the master and starts it again on its port and folder: it rejoins the cluster with
    // its slots (kept in its nodes file) and none of its keys. Returns once the cluster is ok.
    void restartMaster(int master);

private:
    void startMaster(int master);
    void waitUntilOk();

    std::string dir_;
    int ports_[MASTERS] = {};
    int pids_[MASTERS] = {-1, -1, -1};
};

// A free TCP port on 127.0.0.1 (bound and released).
int freeLoopbackPort();

}  // namespace ranktest
