#include "far_host.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

static const char farAddress[] = "192.0.2.2";
static const char nearAddress[] = "192.0.2.1";
static const unsigned short serverPort = 8000;

// Whether this thread is in the network namespace that the test's runner made for the
// test and named (in_own_netns.sh): the only one whose settings, links and addresses may be
// changed. Anywhere else, even a namespace that looks like nobody else's may be the machine's.
static bool inOwnNetworkNamespace()
{
    const char* own = getenv("OWN_NETWORK_NAMESPACE");
    char current[64];
    ssize_t length = readlink("/proc/thread-self/ns/net", current, sizeof current);
    return own && length > 0 && own == std::string(current, length);
}

FarHost::FarHost()
{
    int ready[2];
    // The machine's own network is never changed.
    if (!inOwnNetworkNamespace() || pipe(ready) != 0)
        return;
    holder = fork();
    if (holder == 0) {
        close(ready[0]);
        char made = unshare(CLONE_NEWNET) == 0;
        if (write(ready[1], &made, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char made = 0;
    bool started = holder > 0 && read(ready[0], &made, 1) == 1 && made;
    close(ready[0]);
    std::string there = std::to_string(holder);
    up = started && run("ip link add vnear type veth peer name vfar netns " + there) &&
         run("ip addr add " + std::string(nearAddress) + "/24 dev vnear") &&
         run("ip link set vnear up") &&
         runThere("ip addr add " + std::string(farAddress) + "/24 dev vfar") &&
         runThere("ip link set vfar up");
}

FarHost::~FarHost()
{
    if (holder <= 0)
        return;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

bool FarHost::run(const std::string& command)
{
    FILE* output = popen((command + " 2>&1").c_str(), "r");
    if (!output)
        return false;
    char line[256];
    while (fgets(line, sizeof line, output))
        fprintf(stderr, "%s: %s", command.c_str(), line);
    return pclose(output) == 0;
}

bool FarHost::runThere(const std::string& command)
{
    return run("nsenter --net=/proc/" + std::to_string(holder) + "/ns/net " + command);
}

int FarHost::connectToServer()
{
    int here = open("/proc/thread-self/ns/net", O_RDONLY);
    int there = open(("/proc/" + std::to_string(holder) + "/ns/net").c_str(), O_RDONLY);
    int client = -1;
    // A socket stays in the namespace it was made in.
    if (setns(there, CLONE_NEWNET) == 0) {
        client = socket(AF_INET, SOCK_STREAM, 0);
        setns(here, CLONE_NEWNET);
    }
    close(here);
    close(there);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(serverPort);
    inet_pton(AF_INET, nearAddress, &server.sin_addr);
    if (client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&server), sizeof server) < 0) {
        close(client);
        client = -1;
    }
    return client;
}

void FarHost::loseLink()
{
    runThere("ip link set vfar down");
}

bool FarHost::rejectServer(const std::string& rejection)
{
    return runThere("iptables -A INPUT -p tcp --sport " + std::to_string(serverPort) +
                    " -j REJECT --reject-with " + rejection);
}

bool FarHost::abortConnections()
{
    // Here is the test's own namespace only when the far host is up.
    return up && run("ss -K dst " + std::string(farAddress));
}

bool setNetworkSetting(const char* name, const char* value)
{
    if (!inOwnNetworkNamespace())
        return false;
    std::ofstream setting(std::string("/proc/sys/net/") + name);
    setting << value;
    setting.flush();
    return static_cast<bool>(setting);
}
