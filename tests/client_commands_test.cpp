/*
 * Checks, through a connected client socket, that every chunk comes back byte for byte. It also
 * checks that a box is dropped only for a chunk whose first byte is 'E', counting boxes through
 * the world fixtures.
 */
#include "world_fixtures.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

using ClientCommandsTest = ClientThreadTest;

struct Chunk {
    std::string bytes;
    int boxesDropped;
};

}  // namespace

TEST_F(ClientCommandsTest, OnlyAChunkThatBeginsWithEDropsABoxAndEveryChunkComesBack)
{
    // "E\0x" shows that only the first byte matters, and "\0E" that a leading zero byte does not
    // count. The s suffix keeps the embedded zeros in the strings.
    const Chunk chunks[] = {
        {"E", 1}, {"EEE", 1}, {"e", 0}, {"xE", 0}, {"E\0x"s, 1}, {"\0E"s, 0}, {"f", 0},
    };
    int dropped = 0;
    for (const Chunk& chunk : chunks) {
        EXPECT_EQ(chunk.bytes, echoOf(client, chunk.bytes));
        dropped += chunk.boxesDropped;
        EXPECT_EQ(dropped, boxes()) << "after \"" << chunk.bytes << "\"";
    }
}

// Forty bytes arrive as two chunks. Each chunk starts with 'E' and drops one box, whatever follows
// in it.
TEST_F(ClientCommandsTest, FortyEInOneWriteComeInTwoChunksAndDropTwoBoxes)
{
    std::string many(40, 'E');
    EXPECT_EQ(many, echoOf(client, many));
    EXPECT_EQ(2, boxes());
}
