#pragma once

#include <chrono>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// count chunks of random bytes (any byte value), each shortest to longest bytes long.
std::vector<std::string> randomChunks(std::mt19937& random, int count, int shortest, int longest);

// Runs every client at once, each over its own socket: it sends its chunks one by one and
// reads the echo of each before it sends the next, so that no chunk is split by the server.
// Returns the bytes that each client got back, all of them when nothing went wrong.
std::vector<std::string> exchangeChunks(const std::vector<int>& sockets,
                                        const std::vector<std::vector<std::string>>& chunks,
                                        std::chrono::milliseconds timeout = 60s);

// Sends each sender's datagrams from a UDP socket of its own to 127.0.0.1:8000, with at most
// window of them unanswered at a time, so that no queue on the way overflows and loopback
// drops none. Returns the datagrams that came back to each sender, in the order they came.
std::vector<std::vector<std::string>> exchangeDatagrams(
    const std::vector<std::vector<std::string>>& datagrams, size_t window,
    std::chrono::milliseconds timeout = 60s);

// All the chunks of one client, one after the other.
std::string joined(const std::vector<std::string>& chunks);
