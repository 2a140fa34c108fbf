/*
 * Client-side helpers for the server tests, all aimed at port 8000: TCP connect, send and receive
 * with deadlines, an abortive reset, and UDP datagrams, including ones with a forged source sent
 * through a raw socket. Other helpers hold the port so that a server cannot bind it. Several read
 * Linux /proc: task syscall files, to see a server thread blocked in sendto, and
 * /proc/self/net/tcp, to see whether a port's sockets remain or the server's end waits in
 * TIME_WAIT. The receiving helpers share readable(), which polls for the time left to a deadline.
 */
#include "clients.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

static const unsigned short serverPort = 8000;

// Port 8000 on the given IPv4 host address.
static sockaddr_in serverPortOn(in_addr_t host)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(serverPort);
    // host is in host order, as INADDR_LOOPBACK and INADDR_ANY are.
    address.sin_addr.s_addr = htonl(host);
    return address;
}

int connectTcp()
{
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server = serverPortOn(INADDR_LOOPBACK);
    if (connect(client, reinterpret_cast<sockaddr*>(&server), sizeof server) < 0) {
        close(client);
        return -1;
    }
    return client;
}

void sendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the test process. On an error or a zero return the rest stays unsent
        // without notice, and the caller sees a short echo.
        ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

std::string echoOf(int socket, const std::string& bytes, std::chrono::milliseconds timeout)
{
    sendAll(socket, bytes);
    // This asks for exactly as many bytes as were sent, so a shorter result means a timeout or a
    // close.
    return receiveBytes(socket, bytes.size(), timeout);
}

// Whether a thread of the process is in a send, as one that waits for room to send is.
static bool threadInSend(pid_t process)
{
    for (const auto& thread :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
        // Every thread of the process is checked; one in sendto is enough.
        std::ifstream syscall(thread.path() / "syscall");  // its number, or "running"
        long number = -1;
        if (syscall >> number && number == SYS_sendto)
            return true;
    }
    return false;
}

std::string sendUntilServerWaits(int socket, pid_t server)
{
    // Byte k of the stream is always pattern[k % 36], so a receiver can tell from a byte where in
    // the stream it stood.
    const std::string pattern = "abcdefghijklmnopqrstuvwxyz0123456789";  // not a divisor of 32
    // 64 << 20 is 64 MiB, an upper bound for a server whose buffers never fill.
    const size_t cap = 64 << 20;
    auto deadline = std::chrono::steady_clock::now() + waitDeadline;
    std::string sent;
    std::string block;
    while (sent.size() < cap && std::chrono::steady_clock::now() < deadline) {
        block.clear();
        // Blocks start at the stream position, not at the start of the pattern, so the pattern
        // runs on across partial sends. For example, after 100 bytes the block starts at
        // pattern[28].
        for (size_t at = sent.size(); block.size() < 65536; at++)
            block += pattern[at % pattern.size()];
        // MSG_DONTWAIT makes a full send buffer return EAGAIN instead of blocking, so the loop can
        // look at the server.
        ssize_t n = send(socket, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // Only the n bytes accepted are added, so sent is exactly what entered the stream; the
            // rest is built again next time.
            sent.append(block, 0, n);
            continue;
        }
        if (n < 0 && errno != EAGAIN)
            break;
        pollfd waiting = {socket, POLLOUT, 0};
        // The server is checked only after 300 ms with no room to send. A server that is only slow
        // is fed until the deadline.
        if (poll(&waiting, 1, 300) == 0 && threadInSend(server))
            break;  // nothing went for 300 ms, and the server waits to send
    }
    return sent;
}

// Waits until socket is readable; false on timeout.
static bool readable(int socket, std::chrono::steady_clock::time_point deadline)
{
    // The time left is rounded down to whole milliseconds, so less than 1 ms left counts as none.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd waiting = {socket, POLLIN, 0};
    return poll(&waiting, 1, left.count()) > 0;
}

std::string receiveBytes(int socket, size_t count, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    char chunk[4096];
    while (received.size() < count && readable(socket, deadline)) {
        // Each read asks for no more than is still missing, so nothing past count is taken. For
        // count 5000, the reads ask for 4096 and then for at most 904.
        ssize_t n = recv(socket, chunk, std::min(sizeof chunk, count - received.size()), 0);
        // 0 means the peer closed, and a negative value is an error; both end the read with what
        // has arrived.
        if (n <= 0)
            break;
        received.append(chunk, n);
    }
    return received;
}

bool peerCloses(int socket, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char chunk[4096];
    while (readable(socket, deadline))
        if (recv(socket, chunk, sizeof chunk, 0) <= 0)
            return true;
    return false;
}

void resetConnection(int socket)
{
    // Lingering on with a time of 0 makes close send a reset and discard unsent data, so this end
    // skips TIME_WAIT.
    linger abortive = {1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(socket);
}

// Whether a TCP socket of this network namespace matches: match(local, remote, state)
// with the addresses and state as /proc/net/tcp shows them, in hexadecimal.
template <typename Match>
static bool anyTcpSocket(Match match)
{
    std::ifstream sockets("/proc/self/net/tcp");
    std::string line;
    std::getline(sockets, line);  // the heading
    while (std::getline(sockets, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        // These are the first four columns of each row: slot, local address, remote address and
        // state, with addresses written as hex address:hex port.
        fields >> slot >> local >> remote >> state;
        if (match(local, remote, state))
            return true;
    }
    return false;
}

// How /proc/net/tcp shows port at the end of an address.
static std::string hexPort(unsigned short port)
{
    char hex[8];
    // Four uppercase hex digits after a colon, so port 8000 becomes ":1F40".
    snprintf(hex, sizeof hex, ":%04X", port);
    return hex;
}

// Whether a socket of this network namespace has port at either end.
static bool portInUse(unsigned short port)
{
    std::string end = hexPort(port);
    return anyTcpSocket([&](const std::string& local, const std::string& remote, auto&) {
        // Only the part from the colon on is compared, so the address is ignored and a match can
        // be at either end.
        return local.substr(local.find(':')) == end || remote.substr(remote.find(':')) == end;
    });
}

bool serverPortWaitsOutAConnection()
{
    std::string end = hexPort(serverPort);
    return anyTcpSocket([&](const std::string& local, auto&, const std::string& state) {
        return local.substr(local.find(':')) == end && state == "06";  // TIME_WAIT
    });
}

bool resetReachesServer(int socket, std::chrono::milliseconds timeout)
{
    sockaddr_in own{};
    socklen_t ownLength = sizeof own;
    // The port is read before the reset because the socket is gone after close. The client's local
    // port is also the server end's remote port, so the loop below waits, polling every
    // millisecond, until neither end is listed.
    getsockname(socket, reinterpret_cast<sockaddr*>(&own), &ownLength);
    resetConnection(socket);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (portInUse(ntohs(own.sin_port))) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

int holdServerPort(int type)
{
    int holder = socket(AF_INET, type, 0);
    sockaddr_in address = serverPortOn(INADDR_ANY);
    // INADDR_ANY covers every interface, so a server binding 8000 on any address fails. Only a
    // stream socket is also set to listen.
    if (bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        (type == SOCK_STREAM && listen(holder, 1) < 0)) {
        close(holder);
        return -1;
    }
    return holder;
}

int openUdp()
{
    // This is socket's own result, -1 on failure.
    return socket(AF_INET, SOCK_DGRAM, 0);
}

void sendDatagram(int socket, const std::string& bytes)
{
    sockaddr_in server = serverPortOn(INADDR_LOOPBACK);
    sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&server),
           sizeof server);
}

bool sendForgedDatagram(const std::string& bytes, in_addr_t sourceHost,
                        unsigned short sourcePort)
{
    // A raw UDP socket has the kernel add the IP header while the caller supplies the UDP header.
    // Opening it needs the raw-socket capability, and false is returned without it.
    int raw = socket(AF_INET, SOCK_RAW, IPPROTO_UDP);
    if (raw < 0)
        return false;
    // Bound to the source address, the raw socket's packets leave from it.
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(sourceHost);
    // A UDP checksum of 0 over IPv4 means none, so the receiver does not check it.
    udphdr header{};  // no checksum
    header.source = htons(sourcePort);
    header.dest = htons(serverPort);
    // The UDP length counts the 8-byte header plus the payload.
    header.len = htons(sizeof header + bytes.size());
    std::string packet = std::string(reinterpret_cast<char*>(&header), sizeof header) + bytes;
    sockaddr_in server = serverPortOn(INADDR_LOOPBACK);
    // This succeeds only if bind works and sendto takes the whole packet.
    bool sent = bind(raw, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                sendto(raw, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&server),
                       sizeof server) == static_cast<ssize_t>(packet.size());
    close(raw);
    return sent;
}

std::optional<Datagram> receiveDatagram(int socket, std::chrono::milliseconds timeout)
{
    if (!readable(socket, std::chrono::steady_clock::now() + timeout))
        return std::nullopt;
    // 65536 bytes hold the largest UDP payload, so no datagram is cut short.
    char bytes[65536];
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    ssize_t n = recvfrom(socket, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&sender),
                         &senderLength);
    if (n < 0)
        return std::nullopt;
    return Datagram{std::string(bytes, n), ntohs(sender.sin_port)};
}
