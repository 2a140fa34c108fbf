#include "load_clients.h"

#include <poll.h>
#include <sys/socket.h>

std::vector<std::string> randomChunks(std::mt19937& random, int count, int shortest, int longest)
{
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

// Where one client stands: the chunks it has sent and the echo it has read so far.
struct ClientState {
    size_t chunksSent = 0;
    size_t bytesSent = 0;
    std::string echoed;
};

bool sendNextChunk(int socket, const std::vector<std::string>& chunks, ClientState& client)
{
    const std::string& chunk = chunks[client.chunksSent++];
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
    if (client.echoed.size() < client.bytesSent)
        return true;
    return client.chunksSent < chunks.size() && sendNextChunk(socket, chunks, client);
}

}  // namespace

std::vector<std::string> exchangeChunks(const std::vector<int>& sockets,
                                        const std::vector<std::vector<std::string>>& chunks,
                                        std::chrono::milliseconds timeout)
{
    std::vector<ClientState> clients(sockets.size());
    std::vector<pollfd> waiting(sockets.size());  // a client that is done has fd -1
    size_t active = 0;
    for (size_t i = 0; i < sockets.size(); i++) {
        bool started = sendNextChunk(sockets[i], chunks[i], clients[i]);
        waiting[i] = {started ? sockets[i] : -1, POLLIN, 0};
        active += started;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (active > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(waiting.data(), waiting.size(), 100) < 0)
            break;
        for (size_t i = 0; i < waiting.size(); i++)
            if (waiting[i].revents && !readEcho(sockets[i], chunks[i], clients[i])) {
                waiting[i].fd = -1;
                active--;
            }
    }
    std::vector<std::string> echoes;
    for (ClientState& client : clients)
        echoes.push_back(std::move(client.echoed));
    return echoes;
}
