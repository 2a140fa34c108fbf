#include "clients.h"
#include "failed_call.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

class QuirrelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.waitUntilListening()); }

    ServerProcess server{programPath("quirrel")};
};

const std::regex clientLines("Handling client 127\\.0\\.0\\.1\nthread [0-9]+\n");

}  // namespace

TEST_F(QuirrelTest, PrintsNothingBeforeTheFirstClientThenItsTwoLines)
{
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ("", server.output());
    int client = connectTcp();
    ASSERT_TRUE(server.waitForOutput("thread "));
    ASSERT_TRUE(server.waitForOutput("\n", 1s));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(std::regex_match(server.output(), clientLines)) << server.output();
    close(client);
}

TEST_F(QuirrelTest, EchoesEachChunkWholeAndPrintsItsTextAsALine)
{
    struct Case {
        std::string sent;
        std::string printed;
    };
    const Case cases[] = {
        {std::string(32, 'a'), std::string(32, 'a') + "\n"},
        {"ab\0cd"s, "ab\n"},
        {"hi\n", "hi\n\n"},
        {"100%s%n", "100%s%n\n"},
    };
    int clients = 0;
    for (const Case& c : cases) {
        int client = connectTcp();
        // Its thread line first: printed while the chunk is, it could fall inside its line.
        EXPECT_TRUE(server.waitForOutput("thread ", ++clients)) << server.output();
        EXPECT_EQ(c.sent, echoOf(client, c.sent));
        EXPECT_TRUE(server.waitForOutput(c.printed)) << server.output();
        close(client);
    }
}

TEST_F(QuirrelTest, LongMessageComesBackWholeAndIsPrintedInChunksOfAtMost32)
{
    std::string message;
    for (int i = 0; i < 99; i++)
        message += static_cast<char>('A' + i % 26);
    message += '!';
    int client = connectTcp();
    EXPECT_EQ(message, echoOf(client, message));
    close(client);
    ASSERT_TRUE(server.waitForOutput("!\n"));

    // The thread line may come before or after the first chunk, even between its text
    // and its newline.
    std::string printed = std::regex_replace(
        server.output(), std::regex("Handling client [^\n]*\n|thread [0-9]+\n"), "");
    std::string joined;
    size_t start = 0, end;
    while ((end = printed.find('\n', start)) != std::string::npos) {
        EXPECT_LE(end - start, 32u);
        joined += printed.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(message, joined);
}

TEST_F(QuirrelTest, TwoClientsAtOnceEachGetOnlyTheirOwnBytes)
{
    int first = connectTcp();
    int second = connectTcp();
    for (int round = 0; round < 5; round++) {
        std::string mine = "first " + std::to_string(round);
        std::string theirs = "second " + std::to_string(round);
        sendAll(first, mine);
        sendAll(second, theirs);
        EXPECT_EQ(theirs, receiveBytes(second, theirs.size()));
        EXPECT_EQ(mine, receiveBytes(first, mine.size()));
    }
    close(first);
    close(second);
}

TEST_F(QuirrelTest, ClientThatClosesAtOnceLeavesOnlyTheTwoLinesAndItsThreadEnds)
{
    int idleThreads = server.threadCount();  // a sanitizer may run one of its own
    close(connectTcp());
    ASSERT_TRUE(server.waitForOutput("thread "));
    EXPECT_TRUE(server.waitForThreadCount(idleThreads));
    EXPECT_TRUE(std::regex_match(server.output(), clientLines)) << server.output();
}

TEST_F(QuirrelTest, ResetConnectionEndsOnlyThatConnection)
{
    int reset = connectTcp();
    EXPECT_EQ("x", echoOf(reset, "x"));
    resetConnection(reset);
    std::this_thread::sleep_for(100ms);
    int next = connectTcp();
    EXPECT_EQ("still here", echoOf(next, "still here"));
    close(next);
    EXPECT_TRUE(server.running());
    EXPECT_EQ("", server.error());
}

TEST_F(QuirrelTest, EchoToAPeerThatHasGoneEndsTheServerWith99NotASignal)
{
    sendAndVanish();
    int status = server.waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(99, WEXITSTATUS(status));
    EXPECT_TRUE(std::regex_match(server.error(), std::regex("send\\(\\) failed: (32|104)\n")))
        << server.error();
}

class QuirrelFailureTest : public ::testing::TestWithParam<FailedCall> {};

// Each case is a test of its own, so that each server has a fresh network namespace.
INSTANTIATE_TEST_SUITE_P(
    EachCall, QuirrelFailureTest,
    ::testing::Values(FailedCall{"socket", 97, false, "socket failed"},
                      FailedCall{"listen", 98, false, "listen failed"},
                      FailedCall{"accept", 24, false, "accept failed"},
                      FailedCall{"pthread_create", 11, true, "thread create fail"},
                      FailedCall{"send", 104, true, "send() failed"},
                      FailedCall{"send:short", 0, true, "send() failed"}),
    [](const auto& info) { return caseName(info.param); });

TEST_P(QuirrelFailureTest, EndsTheServerWithItsLineAnd99)
{
    const FailedCall& failed = GetParam();
    ServerProcess server(programPath("quirrel"), failingCall(failed.call, failed.error));
    if (failed.needsClient) {
        ASSERT_TRUE(server.waitUntilListening());
        sendAll(connectTcp(), "ping");
    }
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99);
    EXPECT_EQ(0u, server.error().rfind(lineStart(failed), 0)) << server.error();
}

TEST(QuirrelBindTest, PortAlreadyTakenEndsTheServerWithBindFailed98)
{
    int holder = holdServerPort(SOCK_STREAM);
    ASSERT_GE(holder, 0);

    ServerProcess server(programPath("quirrel"));
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99);
    EXPECT_EQ("bind failed: 98\n", server.error());
    close(holder);
}
