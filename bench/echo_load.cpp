// echo_load: closed-loop load on echo servers on 127.0.0.1, to set them side by side.
//
//   echo_load tcp|udp CLIENTS BYTES SECONDS PORT...
//
// Each of CLIENTS clients per port sends a message of BYTES bytes, waits for its exact
// echo and sends the next. The ports take turns in short slices, so that a change in the
// machine's load falls on all of them alike; each gets SECONDS in all. Prints one line
// per port: "PORT p50_us p99_us messages_per_second".

#include "echo_exchange.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

struct Server {
    unsigned short port;
    std::vector<int> clients;
    std::vector<double> roundTrips;  // microseconds
    double measuredSeconds = 0;
};

static const int slicesPerPort = 5;
static const auto warmUp = std::chrono::milliseconds(100);
static const int firstEchoAttempts = 20;
static const auto refusedPause = std::chrono::milliseconds(5);

// The load, from the command line.
static Transport transport;
static int clientCount;
static int messageBytes;
static double secondsPerPort;
static std::vector<Server> servers;

static std::atomic<bool> echoFailed{false};

// Letters only: a server prints the whole message, never cut short by a zero byte.
static std::string messageOf(size_t client)
{
    return std::string(messageBytes, static_cast<char>('a' + client % 26));
}

static void runClient(int socket, std::string message, Clock::time_point until,
                      std::vector<double>& roundTrips)
{
    while (!echoFailed && Clock::now() < until) {
        auto sent = Clock::now();
        if (!echoRoundTrip(transport, socket, message)) {
            echoFailed = true;
            return;
        }
        std::chrono::duration<double, std::micro> roundTrip = Clock::now() - sent;
        roundTrips.push_back(roundTrip.count());
    }
}

// Every client of the server works for the length of the slice at once.
static void runSlice(Server& server, Clock::duration length, bool measured)
{
    size_t count = server.clients.size();
    std::vector<std::vector<double>> roundTrips(count);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    for (size_t i = 0; i < count; i++)
        threads.emplace_back(runClient, server.clients[i], messageOf(i), start + length,
                             std::ref(roundTrips[i]));
    for (std::thread& thread : threads)
        thread.join();
    if (!measured)
        return;
    server.measuredSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    for (const std::vector<double>& ofClient : roundTrips)
        server.roundTrips.insert(server.roundTrips.end(), ofClient.begin(), ofClient.end());
}

// A UDP server that forks for each new sender has no socket on its port for a moment
// after each fork, and the next sender's first datagram is refused then: it is sent again.
static bool firstRoundTrip(int client, const std::string& message)
{
    for (int attempt = 0; attempt < firstEchoAttempts; attempt++) {
        errno = 0;
        if (echoRoundTrip(transport, client, message))
            return true;
        if (errno != ECONNREFUSED)
            return false;
        std::this_thread::sleep_for(refusedPause);
    }
    return false;
}

// Opens the clients one after the other, each with a first round trip, so that a server
// that forks for each new peer has taken it before the next one comes.
static bool openClients(Server& server)
{
    for (int i = 0; i < clientCount; i++) {
        int client = openClient(transport, server.port);
        if (client < 0 || !firstRoundTrip(client, messageOf(i)))
            return false;
        server.clients.push_back(client);
    }
    return true;
}

static double quantile(std::vector<double>& samples, double q)
{
    auto at = samples.begin() + static_cast<size_t>(q * (samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

static void printResult(Server& server)
{
    printf("%d %.1f %.1f %.0f\n", server.port, quantile(server.roundTrips, 0.5),
           quantile(server.roundTrips, 0.99), server.roundTrips.size() / server.measuredSeconds);
}

static void fail(const char* what, const Server& server)
{
    fprintf(stderr, "echo_load: %s on port %d\n", what, server.port);
    exit(1);
}

// A round of warm-up, unmeasured, then the measured rounds; in each round every server
// has its slice in turn.
static void takeTurns()
{
    auto slice = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(secondsPerPort / slicesPerPort));
    for (int round = 0; round <= slicesPerPort; round++)
        for (Server& server : servers) {
            bool warming = round == 0;
            runSlice(server, warming ? warmUp : slice, !warming);
            if (echoFailed)
                fail("an echo differed or did not come back", server);
        }
}

static bool readArguments(int argc, char** argv)
{
    if (argc < 6)
        return false;
    std::string kind = argv[1];
    transport = kind == "tcp" ? Transport::tcp : Transport::udp;
    clientCount = atoi(argv[2]);
    messageBytes = atoi(argv[3]);
    secondsPerPort = atof(argv[4]);
    for (int i = 5; i < argc; i++)
        servers.push_back(Server{static_cast<unsigned short>(atoi(argv[i])), {}, {}, 0});
    return (kind == "tcp" || kind == "udp") && clientCount > 0 && messageBytes > 0 &&
           messageBytes <= static_cast<int>(largestMessage) && secondsPerPort > 0;
}

int main(int argc, char** argv)
{
    if (!readArguments(argc, argv)) {
        fprintf(stderr, "usage: echo_load tcp|udp CLIENTS BYTES(1-%zu) SECONDS PORT...\n",
                largestMessage);
        return 2;
    }
    for (Server& server : servers)
        if (!openClients(server))
            fail("no echo for a new client", server);
    takeTurns();
    for (Server& server : servers)
        printResult(server);
}
