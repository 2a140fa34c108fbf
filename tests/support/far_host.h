#pragma once

#include <string>
#include <sys/types.h>

// A client host of its own: a network namespace joined to the test's by a veth pair, with
// 192.0.2.2 there and 192.0.2.1 here (addresses set aside for examples; they exist only in
// these two namespaces, whatever the machine's own network uses).
// Its link can be taken down, so that its clients vanish without a word.
class FarHost {
public:
    FarHost();
    ~FarHost();
    FarHost(const FarHost&) = delete;
    FarHost& operator=(const FarHost&) = delete;

    // Whether the host and its link came up; false outside the network namespace that the
    // test's runner made and named for it (in_own_netns.sh), or where namespaces or veth
    // are not had.
    bool available() const { return up; }

    // A TCP connection from the far host to port 8000 here, or -1.
    int connectToServer();

    void loseLink();

    // From now on the far host turns away every packet from the server with an ICMP
    // unreachable, as a firewall's REJECT does: rejection names its kind as iptables does
    // (icmp-port-unreachable, icmp-proto-unreachable). False when that cannot be set.
    bool rejectServer(const std::string& rejection);

    // Aborts every connection that this side holds to the far host, as an administrator
    // here may (ss -K). False when that cannot be done.
    bool abortConnections();

private:
    // Runs a shell command here, or in the far host's namespace; false when it fails.
    bool run(const std::string& command);
    bool runThere(const std::string& command);

    pid_t holder = -1;  // a process that keeps the host's namespace
    bool up = false;
};

// Sets one of this network namespace's settings, e.g. ("ipv4/tcp_retries2", "3"). False,
// with nothing written, outside the namespace that the test's runner made and named for it.
bool setNetworkSetting(const char* name, const char* value);
