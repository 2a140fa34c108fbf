#include "clients.h"
#include "failed_call.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/resource.h>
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
    ASSERT_TRUE(server.waitForOutput("\n", 2));
    EXPECT_TRUE(std::regex_match(server.settledOutput(), clientLines)) << server.output();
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
    int next = connectTcp();
    EXPECT_EQ("still here", echoOf(next, "still here"));
    close(next);
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
}

TEST(QuirrelThreadTest, ClientWhoseThreadCannotStartIsTurnedAwayAndTheNextIsServed)
{
    ServerProcess server(programPath("quirrel"), failingCall("pthread_create", 11, 0, 1));
    ASSERT_TRUE(server.waitUntilListening());
    int turnedAway = connectTcp();
    sendAll(turnedAway, "ping");
    EXPECT_TRUE(peerCloses(turnedAway));
    close(turnedAway);
    int next = connectTcp();
    EXPECT_EQ("pong", echoOf(next, "pong"));
    close(next);
    EXPECT_TRUE(server.waitForOutput("pong\n"));
    EXPECT_TRUE(server.waitForOutput("thread "));
    // The thread line may come before or after the chunk's.
    std::string clientLine = "Handling client 127.0.0.1\n";
    EXPECT_EQ(clientLine + clientLine + "pong\n",
              std::regex_replace(server.output(), std::regex("thread [0-9]+\n"), ""))
        << server.output();
    const std::string failed = "thread create fail: 11\n";
    EXPECT_TRUE(server.waitForError(failed));
    EXPECT_EQ(failed, server.settledError());
}

TEST(QuirrelDescriptorTest, ClientsBeyondTheDescriptorLimitWaitUntilOthersLeave)
{
    // The limit is the server's: it takes it from this process when it starts.
    rlimit usual;
    getrlimit(RLIMIT_NOFILE, &usual);
    rlimit low = {32, usual.rlim_max};
    setrlimit(RLIMIT_NOFILE, &low);
    ServerProcess server(programPath("quirrel"));
    setrlimit(RLIMIT_NOFILE, &usual);
    ASSERT_TRUE(server.waitUntilListening());

    // Clients are served until the server holds every descriptor it may have.
    std::vector<int> served;
    while (server.openDescriptorCount() < static_cast<int>(low.rlim_cur) && served.size() < 64) {
        int client = connectTcp();
        ASSERT_GE(client, 0);
        ASSERT_EQ("?", echoOf(client, "?")) << "client " << served.size();
        served.push_back(client);
    }
    EXPECT_GE(served.size(), 20u) << "the first clients are served";
    const std::string failed = "accept failed: 24\n";
    EXPECT_TRUE(server.waitForError(failed));
    int waiting = connectTcp();
    sendAll(waiting, "?");
    EXPECT_EQ("", receiveBytes(waiting, 1, 300ms)) << "served beyond the limit";

    close(served.back());  // gives back a descriptor
    served.pop_back();
    EXPECT_EQ("?", receiveBytes(waiting, 1));
    EXPECT_EQ("again", echoOf(waiting, "again"));
    for (int client : served)
        EXPECT_EQ("still", echoOf(client, "still"));
    EXPECT_TRUE(server.running());
    // Once when the served clients took the last descriptor, once more when the waiting
    // client took the one given back: not for every accept tried meanwhile.
    EXPECT_TRUE(server.waitForError(failed, 2));
    EXPECT_EQ(failed + failed, server.settledError());
    close(waiting);
    for (int client : served)
        close(client);
}

class QuirrelFailureTest : public ::testing::TestWithParam<FailedCall> {};

// Each case is a test of its own, so that each server has a fresh network namespace.
INSTANTIATE_TEST_SUITE_P(
    EachCall, QuirrelFailureTest,
    ::testing::Values(FailedCall{"socket", 97, false, "socket failed"},
                      FailedCall{"listen", 98, false, "listen failed"},
                      // not a want of resources nor a connection lost on the way
                      FailedCall{"accept", 22, false, "accept failed"},
                      // not a client that has gone, nor one out of reach
                      FailedCall{"send", 5, true, "send() failed"},
                      // the rest of a short echo fails
                      FailedCall{"send:short", 5, true, "send() failed"}),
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
