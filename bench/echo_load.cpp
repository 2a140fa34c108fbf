// echo_load: closed-loop load on echo servers on 127.0.0.1, to set them side by side.
//
//   echo_load tcp|udp CLIENTS BYTES SECONDS PORT...
//
// Each of CLIENTS clients per port sends a message of BYTES bytes, waits for its echo and
// sends the next; an echo that is not exactly the message just sent (over UDP, its first
// 64 bytes) fails the run. The ports take turns in rounds, each port a slice of each
// round, so that a change in the machine's load falls on all of them alike; each gets
// SECONDS in all. Prints one line per port: for the round trip's p50 and p99 (µs) and for
// messages per second, the median over the rounds, then the median, least and greatest
// over the rounds of its ratio to the last port's figure of the same round, then how many
// of its slices were run again:
//   PORT p50 ratio least greatest p99 ratio least greatest rate ratio least greatest again

#include "echo_exchange.h"
#include "quantile.h"
#include "start_gate.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

struct Client {
    int socket;
    int id;
    unsigned sequence;  // of the last message sent
};

// What one slice of a server measured.
struct Slice {
    double p50;  // microseconds
    double p99;
    double rate;  // round trips a second
};

struct Server {
    unsigned short port;
    std::vector<Client> clients;
    std::vector<Slice> rounds;
    int slicesRunAgain;
};

static const int rounds = 5;
static const auto warmUp = std::chrono::milliseconds(100);
static const int firstEchoAttempts = 20;
static const auto refusedPause = std::chrono::milliseconds(5);

// A message starts with its client's id and sequence number in base 36, digits and
// lower-case letters only, so that a server prints it whole as text.
static const int idDigits = 2;        // up to 1,296 clients
static const int sequenceDigits = 6;  // over two billion messages a client
static const int smallestMessage = idDigits + sequenceDigits;
static const int largestClientCount = 36 * 36;

// The load, from the command line.
static Transport transport;
static int clientCount;
static int messageBytes;
static double secondsPerPort;
static std::vector<Server> servers;

static std::atomic<bool> echoFailed{false};
static std::atomic<int> echoError{0};  // errno of the first echo that failed

static void appendBase36(std::string& text, unsigned value, int digits)
{
    static const char digitOf[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int place = digits - 1; place >= 0; place--) {
        unsigned weight = 1;
        for (int i = 0; i < place; i++)
            weight *= 36;
        text += digitOf[value / weight % 36];
    }
}

// The id and sequence number, repeated to the message's length.
static std::string messageOf(const Client& client)
{
    std::string head;
    appendBase36(head, client.id, idDigits);
    appendBase36(head, client.sequence, sequenceDigits);
    std::string message;
    while (static_cast<int>(message.size()) < messageBytes)
        message += head;
    message.resize(messageBytes);
    return message;
}

// Round trips that end after the slice do not count: the slice's time is its length.
static void runClient(Client& client, StartGate& gate, std::vector<double>& roundTrips)
{
    Clock::time_point until = passGate(gate);
    while (!echoFailed) {
        client.sequence++;
        std::string message = messageOf(client);
        auto sent = Clock::now();
        errno = 0;
        if (!echoRoundTrip(transport, client.socket, message)) {
            if (!echoFailed.exchange(true))
                echoError = errno;
            return;
        }
        auto back = Clock::now();
        if (back > until)
            return;
        roundTrips.push_back(std::chrono::duration<double, std::micro>(back - sent).count());
    }
}

static void fail(const char* what, const Server& server)
{
    fprintf(stderr, "echo_load: %s on port %d\n", what, server.port);
    exit(1);
}

// The round trips of one try of a slice, every client running before its clock starts;
// none when a client came after the start.
static std::vector<double> tryRunSlice(Server& server, Clock::duration length)
{
    size_t count = server.clients.size();
    std::vector<std::vector<double>> roundTrips(count);
    StartGate gate;
    closeGate(gate, count, length);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < count; i++)
        threads.emplace_back(runClient, std::ref(server.clients[i]), std::ref(gate),
                             std::ref(roundTrips[i]));
    openGate(gate);
    for (std::thread& thread : threads)
        thread.join();
    if (echoFailed)
        fail(echoError == 0        ? "an echo differed from the message, or the server closed"
             : echoError == EAGAIN ? "an echo did not come back within 10 s"
                                   : strerror(echoError),
             server);
    std::vector<double> all;
    if (!endSlice(gate))
        return all;
    for (const std::vector<double>& ofClient : roundTrips)
        all.insert(all.end(), ofClient.begin(), ofClient.end());
    return all;
}

// A slice with a late client, or in which no round trip ended, says nothing of the
// server: it is run again. A server that stops answering fails in its echo's timeout.
static void runSlice(Server& server, Clock::duration length, bool measured)
{
    std::vector<double> all = tryRunSlice(server, length);
    if (!measured)
        return;
    for (int attempt = 1; all.empty(); attempt++) {
        if (attempt == sliceAttempts)
            fail("no try of a slice had every client on time and a round trip", server);
        server.slicesRunAgain++;
        all = tryRunSlice(server, length);
    }
    server.rounds.push_back({quantile(all, 0.5), quantile(all, 0.99),
                             all.size() / std::chrono::duration<double>(length).count()});
}

// A UDP server that forks for each new sender has no socket on its port for a moment
// after each fork, and the next sender's first datagram is refused then: it is sent again.
static bool firstRoundTrip(Client& client)
{
    for (int attempt = 0; attempt < firstEchoAttempts; attempt++) {
        errno = 0;
        if (echoRoundTrip(transport, client.socket, messageOf(client)))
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
        Client client = {openClient(transport, server.port), i, 0};
        if (client.socket < 0 || !firstRoundTrip(client))
            return false;
        server.clients.push_back(client);
    }
    return true;
}

// A warm-up slice each, unmeasured, then the rounds; in each round every server has its
// slice in turn.
static void takeTurns()
{
    auto slice = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(secondsPerPort / rounds));
    for (int round = 0; round <= rounds; round++)
        for (Server& server : servers)
            runSlice(server, round == 0 ? warmUp : slice, round > 0);
}

static double median(std::vector<double> values)
{
    return quantile(values, 0.5);
}

// The median of a figure over the rounds, then the median and range of its ratio to the
// reference's figure of the same round.
static void printFigure(const Server& server, double Slice::*figure, const char* format)
{
    const Server& reference = servers.back();
    std::vector<double> values, ratios;
    for (int round = 0; round < rounds; round++) {
        values.push_back(server.rounds[round].*figure);
        ratios.push_back(server.rounds[round].*figure / reference.rounds[round].*figure);
    }
    printf(format, median(values));
    printf(" %.2f %.2f %.2f", median(ratios), *std::min_element(ratios.begin(), ratios.end()),
           *std::max_element(ratios.begin(), ratios.end()));
}

static void printResult(const Server& server)
{
    printf("%d", server.port);
    printFigure(server, &Slice::p50, " %.1f");
    printFigure(server, &Slice::p99, " %.1f");
    printFigure(server, &Slice::rate, " %.0f");
    printf(" %d\n", server.slicesRunAgain);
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
    return (kind == "tcp" || kind == "udp") && clientCount > 0 &&
           clientCount <= largestClientCount && messageBytes >= smallestMessage &&
           messageBytes <= static_cast<int>(largestMessage) && secondsPerPort > 0;
}

int main(int argc, char** argv)
{
    if (!readArguments(argc, argv)) {
        fprintf(stderr, "usage: echo_load tcp|udp CLIENTS(1-%d) BYTES(%d-%zu) SECONDS PORT...\n",
                largestClientCount, smallestMessage, largestMessage);
        return 2;
    }
    for (Server& server : servers)
        if (!openClients(server))
            fail("no echo for a new client", server);
    takeTurns();
    for (const Server& server : servers)
        printResult(server);
}
