/*
 * These tests run the pendrith server as a child process for each test and talk to it over TCP.
 * They check the expected behaviour: it serves one client at a time, prints an accepted line, one
 * "Received:" line per chunk and a closed line, and echoes each chunk back. The failure cases
 * start a server whose named call fails with a given error number. They expect exit status 99 and
 * a standard-error line beginning with the case's text.
 */
#include "clients.h"
#include "cp932.h"
#include "failed_call.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// Every client's part of the expected transcript starts with this line and ends with closed.
const std::string accepted = "Accepted 127.0.0.1\n";
const std::string closed = "Closed\n";

class PendrithTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.waitUntilListening()); }

    // A fresh server per test, built before SetUp waits for it to listen, so test bodies may
    // connect at once.
    ServerProcess server{programPath("pendrith")};
};

}  // namespace

TEST_F(PendrithTest, PrintsNothingBeforeTheFirstClientThenAcceptedBeforeAnythingIsRead)
{
    // Gives the server time to print anything unprompted; empty output then shows nothing is
    // printed before a client is taken.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ("", server.output());
    int client = connectTcp();
    ASSERT_TRUE(server.waitForOutput(accepted));
    EXPECT_EQ("hello", echoOf(client, "hello"));
    close(client);
    ASSERT_TRUE(server.waitForOutput(closed));
    EXPECT_EQ(accepted + "Received: hello\n" + closed, server.output());
}

TEST_F(PendrithTest, PrintsEachChunkAsAReceivedLineAndEchoesItWhole)
{
    struct Case {
        std::string sent;
        std::string printed;
    };
    // The empty case expects accepted then closed with no Received line. "ab\0cd" echoes all five
    // bytes but prints only up to the zero byte. "hi\n" ends in two newlines because the printed
    // line adds its own. "100%s%n" must print literally.
    const Case cases[] = {
        {"", ""},  // a client that closes without sending
        {std::string(32, 'a'), "Received: " + std::string(32, 'a') + "\n"},
        {"ab\0cd"s, "Received: ab\n"},
        {"hi\n", "Received: hi\n\n"},
        {"100%s%n", "Received: 100%s%n\n"},
    };
    // The server's output is one stream, so the transcript grows across cases. Waiting for the
    // whole of it before the next connection keeps each client's lines from overlapping the
    // next's.
    std::string transcript;
    for (const Case& c : cases) {
        int client = connectTcp();
        EXPECT_EQ(c.sent, echoOf(client, c.sent));
        close(client);
        transcript += accepted + c.printed + closed;
        EXPECT_TRUE(server.waitForOutput(transcript)) << server.output();
    }
    EXPECT_EQ(transcript, server.output());
}

TEST_F(PendrithTest, SecondClientIsServedOnlyAfterTheFirstHasClosed)
{
    int first = connectTcp();
    EXPECT_EQ("one", echoOf(first, "one"));
    int second = connectTcp();
    sendAll(second, "early");
    // Nothing comes back within 300ms, which shows the second connection is not read while the
    // first is still open.
    EXPECT_EQ("", receiveBytes(second, 5, 300ms)) << "served while the first client was";
    EXPECT_EQ("two", echoOf(first, "two"));
    close(first);

    // Once the first client has closed, the bytes sent early are read and echoed in full.
    EXPECT_EQ("early", receiveBytes(second, 5));
    EXPECT_EQ("late", echoOf(second, "late"));
    close(second);
    std::string transcript = accepted + "Received: one\nReceived: two\n" + closed + accepted +
                             "Received: early\nReceived: late\n" + closed;
    EXPECT_TRUE(server.waitForOutput(transcript)) << server.output();
    EXPECT_EQ(transcript, server.output());
}

TEST_F(PendrithTest, ResetConnectionPrintsClosedAndTheNextClientIsServed)
{
    int reset = connectTcp();
    EXPECT_EQ("x", echoOf(reset, "x"));
    resetConnection(reset);
    int next = connectTcp();
    EXPECT_EQ("still here", echoOf(next, "still here"));
    close(next);
    std::string transcript =
        accepted + "Received: x\n" + closed + accepted + "Received: still here\n" + closed;
    EXPECT_TRUE(server.waitForOutput(transcript)) << server.output();
    // A reset must end only that connection, leaving nothing on standard error.
    EXPECT_EQ("", server.settledError());
}

namespace {

class PendrithFailureTest : public ::testing::TestWithParam<FailedCall> {};

}  // namespace

// Each case is a test of its own, so that each server has a fresh network namespace.
INSTANTIATE_TEST_SUITE_P(
    EachCall, PendrithFailureTest,
    ::testing::Values(FailedCall{"socket", 97, false, "ソケット生成に失敗"},
                      FailedCall{"listen", 98, false, "リッスン起動に失敗"},
                      // not a want of resources nor a connection lost on the way
                      FailedCall{"accept", 22, false, "アクセプトに失敗"},
                      // not a client that has gone, nor one out of reach
                      FailedCall{"send", 5, true, "送信と受信バイト数不一致"},
                      // the rest of a short echo fails
                      FailedCall{"send:short", 5, true, "送信と受信バイト数不一致"}),
    [](const auto& info) { return caseName(info.param); });

TEST_P(PendrithFailureTest, EndsTheServerWithItsJapaneseLineAnd99)
{
    const FailedCall& failed = GetParam();
    ServerProcess server(programPath("pendrith"), failingCall(failed.call, failed.error));
    int client = -1;
    // These calls only fail once a client has sent data, so the test connects and sends "ping".
    if (failed.needsClient) {
        ASSERT_TRUE(server.waitUntilListening());
        client = connectTcp();
        sendAll(client, "ping");
    }
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "status " << status;
    // rfind at position 0 returns 0 only when standard error begins with the case's line.
    EXPECT_EQ(0u, server.error().rfind(lineStart(failed), 0)) << server.error();
    if (failed.needsClient) {
        // The Received line must already be printed when the echo's send fails.
        EXPECT_EQ(accepted + "Received: ping\n", server.output()) << "printed before the echo";
        close(client);
    }
}
