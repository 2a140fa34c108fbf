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

// All the chunks of one client, one after the other.
std::string joined(const std::vector<std::string>& chunks);
