/*
 * Drives many echo clients from one thread: each socket has a small state record, whileReadable
 * polls them all and hands each readable socket to a callback that reads what came back and sends
 * the next piece. A stream client sends its next chunk only once everything sent so far has been
 * echoed, while a datagram sender keeps up to window datagrams unanswered and sends one more per
 * answer. Both stop at one deadline and return whatever each client got.
 */
#include "load_clients.h"

#include "clients.h"

#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::vector<std::string> randomChunks(std::mt19937& random, int count, int shortest, int longest)
{
    // Both bounds are inclusive, so (random, 3, 0, 2) yields three chunks of 0 to 2 bytes, any of
    // which may be empty.
    std::uniform_int_distribution<int> length(shortest, longest);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::string> chunks(count);
    for (std::string& chunk : chunks) {
        chunk.resize(length(random));
        for (char& c : chunk)
            c = static_cast<char>(byte(random));
    }
    return chunks;
}

std::string joined(const std::vector<std::string>& chunks)
{
    std::string all;
    for (const std::string& chunk : chunks)
        all += chunk;
    return all;
}

namespace {

// Calls onReadable(i) whenever socket i is readable, until it has returned false for each
// socket or the timeout has passed. A socket of -1 takes no part.
void whileReadable(std::vector<pollfd> waiting, std::chrono::milliseconds timeout,
                   const std::function<bool(size_t)>& onReadable)
{
    size_t active = 0;
    for (const pollfd& socket : waiting)
        active += socket.fd >= 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (active > 0 && std::chrono::steady_clock::now() < deadline) {
        // poll waits at most 100 ms, so the deadline is checked at least that often even when
        // nothing arrives; a poll error ends every client at once.
        if (poll(waiting.data(), waiting.size(), 100) < 0)
            return;
        for (size_t i = 0; i < waiting.size(); i++)
            if (waiting[i].revents && !onReadable(i)) {
                waiting[i].fd = -1;
                active--;
            }
    }
}

// Where one client stands: the chunks it has sent and the echo it has read so far.
struct ClientState {
    size_t chunksSent = 0;
    size_t bytesSent = 0;
    std::string echoed;
};

bool sendNextChunk(int socket, const std::vector<std::string>& chunks, ClientState& client)
{
    const std::string& chunk = chunks[client.chunksSent++];
    // bytesSent counts the whole chunk even if send falls short, so readEcho keeps waiting for all
    // of it.
    client.bytesSent += chunk.size();
    return send(socket, chunk.data(), chunk.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(chunk.size());
}

// Reads what has come back; false when the client is done or has failed.
bool readEcho(int socket, const std::vector<std::string>& chunks, ClientState& client)
{
    char received[4096];
    ssize_t n = recv(socket, received, sizeof received, 0);
    if (n <= 0)
        return false;
    client.echoed.append(received, n);
    // Until the echo catches up, only reading goes on: a 5000-byte chunk comes back in at least
    // two reads, since one read takes at most 4096 bytes.
    if (client.echoed.size() < client.bytesSent)
        return true;
    return client.chunksSent < chunks.size() && sendNextChunk(socket, chunks, client);
}

// Where one sender stands: how many of its datagrams it has sent, and what came back.
struct SenderState {
    size_t sent = 0;
    std::vector<std::string> answers;
};

void sendNextDatagram(int socket, const std::vector<std::string>& datagrams, SenderState& sender)
{
    sendDatagram(socket, datagrams[sender.sent++]);
}

// Takes one answer and sends the next datagram; false when the sender is done or failed.
bool readAnswer(int socket, const std::vector<std::string>& datagrams, SenderState& sender)
{
    char answer[65536];
    ssize_t n = recv(socket, answer, sizeof answer, 0);
    if (n < 0)
        return false;
    sender.answers.emplace_back(answer, n);
    if (sender.sent < datagrams.size())
        sendNextDatagram(socket, datagrams, sender);
    // With 3 datagrams and a window of 2, two go out at first; the first answer sends the third,
    // and the third answer returns false.
    return sender.answers.size() < datagrams.size();
}

}  // namespace

std::vector<std::string> exchangeChunks(const std::vector<int>& sockets,
                                        const std::vector<std::vector<std::string>>& chunks,
                                        std::chrono::milliseconds timeout)
{
    std::vector<ClientState> clients(sockets.size());
    std::vector<pollfd> waiting;
    for (size_t i = 0; i < sockets.size(); i++) {
        // A client whose first send fails is never polled and gets an empty echo.
        bool started = sendNextChunk(sockets[i], chunks[i], clients[i]);
        waiting.push_back({started ? sockets[i] : -1, POLLIN, 0});
    }
    whileReadable(waiting, timeout,
                  [&](size_t i) { return readEcho(sockets[i], chunks[i], clients[i]); });
    std::vector<std::string> echoes;
    for (ClientState& client : clients)
        echoes.push_back(std::move(client.echoed));
    return echoes;
}

std::vector<std::vector<std::string>> exchangeDatagrams(
    const std::vector<std::vector<std::string>>& datagrams, size_t window,
    std::chrono::milliseconds timeout)
{
    std::vector<SenderState> senders(datagrams.size());
    std::vector<int> sockets;
    std::vector<pollfd> waiting;
    for (size_t i = 0; i < datagrams.size(); i++) {
        sockets.push_back(openUdp());
        // A socket below zero sends nothing and is skipped by whileReadable, so its sender gets no
        // answers.
        while (sockets[i] >= 0 && senders[i].sent < std::min(window, datagrams[i].size()))
            sendNextDatagram(sockets[i], datagrams[i], senders[i]);
        waiting.push_back({sockets[i], POLLIN, 0});
    }
    whileReadable(waiting, timeout,
                  [&](size_t i) { return readAnswer(sockets[i], datagrams[i], senders[i]); });
    std::vector<std::vector<std::string>> answers;
    for (size_t i = 0; i < senders.size(); i++) {
        close(sockets[i]);
        answers.push_back(std::move(senders[i].answers));
    }
    return answers;
}
