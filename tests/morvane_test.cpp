#include "clients.h"
#include "failed_call.h"
#include "server_process.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;
using Screen = std::vector<unsigned char>;

namespace {

// Long enough for many frames even in a sanitizer build; the deadlines are only for a
// program that fails, and allow for a loaded machine.
const auto severalFrames = 1s;
const auto startDeadline = 60s;
const auto frameDeadline = 30s;

const char* const noXvfb = "needs Xvfb, to give the program's window a screen of its own";

// The program's window on an X server of its own. Mesa draws on the program's main
// thread alone: the work of its rasterizer threads would be hidden from the thread checker.
std::vector<std::string> windowEnvironment(const XServer& x)
{
    return {x.displayEntry(), "LP_NUM_THREADS=0"};
}

class MorvaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.missing())
            GTEST_SKIP() << noXvfb;
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        server = std::make_unique<ServerProcess>(programPath("morvane"), windowEnvironment(x));
        ASSERT_TRUE(server->waitUntilListening(false, startDeadline)) << server->error();
    }

    // Nothing on standard error: no failure, and no report of a sanitizer build.
    void TearDown() override
    {
        if (server) {
            EXPECT_EQ("", server->settledError());
        }
    }

    // Connects the first client and waits until the scene is drawn.
    int connectFirstClient()
    {
        int client = connectTcp();
        EXPECT_TRUE(server->waitForOutput("thread ", frameDeadline));
        EXPECT_TRUE(waitForScreen([](const Screen& shown) {
            return XServer::whitePixels(shown) > XServer::width * XServer::height / 2;
        })) << "no frame drawn";
        return client;
    }

    // Sends a chunk and waits for its echo.
    void sendChunk(int client, const std::string& chunk)
    {
        sendAll(client, chunk);
        EXPECT_EQ(chunk, receiveBytes(client, chunk.size(), frameDeadline));
    }

    template <typename Condition>
    bool waitForScreen(Condition condition)
    {
        auto deadline = Clock::now() + frameDeadline;
        while (Clock::now() < deadline) {
            if (condition(x.screen()))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The X server may show frames some time after they were drawn, so a scene that has
    // stopped may still change for a while: it must come to stand still.
    void expectStill()
    {
        auto deadline = Clock::now() + frameDeadline;
        Screen before = x.screen();
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(severalFrames);
            Screen after = x.screen();
            if (after == before)
                return;
            before = after;
        }
        ADD_FAILURE() << "the scene turns";
    }

    void expectTurning()
    {
        Screen before = x.screen();
        EXPECT_TRUE(waitForScreen([&](const Screen& shown) { return shown != before; }))
            << "the scene stands still";
    }

    // What the program printed once nothing more comes, without the thread line, which
    // may come anywhere after the client's line.
    std::string outputWithoutThreadLine()
    {
        return std::regex_replace(server->settledOutput(), std::regex("thread [0-9]+\n"), "");
    }

    XServer x;
    std::unique_ptr<ServerProcess> server;
};

}  // namespace

TEST_F(MorvaneTest, DrawsNothingUntilTheFirstClientThenPrintsItsTwoLines)
{
    EXPECT_TRUE(server->waitForOutput("program started\n", frameDeadline));
    std::this_thread::sleep_for(severalFrames);
    EXPECT_EQ("program started\n", server->output());
    EXPECT_EQ(0, XServer::whitePixels(x.screen())) << "a frame was drawn";

    int client = connectFirstClient();
    EXPECT_TRUE(std::regex_match(server->output(),
                                 std::regex("program started\nHandling client 127\\.0\\.0\\.1\n"
                                            "thread [0-9]+\n")))
        << server->output();
    close(client);
}

TEST_F(MorvaneTest, EachChunkSwitchesTheRotationAZeroByteToo)
{
    int client = connectFirstClient();
    expectStill();

    sendChunk(client, "\0"s);
    EXPECT_TRUE(server->waitForOutput("\n\n", frameDeadline));
    EXPECT_EQ("program started\nHandling client 127.0.0.1\n\n", outputWithoutThreadLine());
    expectTurning();

    sendChunk(client, "stop");
    EXPECT_TRUE(server->waitForOutput("stop\n", frameDeadline));
    expectStill();
    close(client);
}

TEST_F(MorvaneTest, SceneTurnsOnAfterItsClientLeftAndNoOtherClientIsServed)
{
    int first = connectFirstClient();
    int whileServed = connectTcp();
    sendChunk(first, "go");
    close(first);
    int afterwards = connectTcp();
    for (int client : {whileServed, afterwards}) {
        sendAll(client, "hello");
        EXPECT_EQ("", receiveBytes(client, 5, severalFrames));
    }
    expectTurning();
    EXPECT_TRUE(server->waitForOutput("go\n"));
    EXPECT_EQ("program started\nHandling client 127.0.0.1\ngo\n", outputWithoutThreadLine());
    close(whileServed);
    close(afterwards);
}

TEST_F(MorvaneTest, ClientThatHasGoneWhenItsEchoIsSentLeavesTheSceneTurning)
{
    int gone = connectFirstClient();
    expectStill();
    // Standing still, the program cannot echo before the reset has reached it: it then
    // receives the chunk, switches the rotation on, and the echo meets the reset.
    ASSERT_TRUE(server->stop());
    sendAll(gone, "go");
    ASSERT_TRUE(resetReachesServer(gone));
    server->resume();
    expectTurning();
    EXPECT_TRUE(server->running());
    EXPECT_EQ("program started\nHandling client 127.0.0.1\n", outputWithoutThreadLine())
        << "a chunk whose echo failed is not printed";
}

class MorvaneFailureTest : public ::testing::TestWithParam<FailedCall> {};

// Each case is a test of its own, so that each server has a fresh network namespace.
INSTANTIATE_TEST_SUITE_P(
    EachCall, MorvaneFailureTest,
    ::testing::Values(FailedCall{"listen", 98, false, "listen failed"},
                      // while the main thread draws; not a client that has gone
                      FailedCall{"send", 5, true, "send() failed"}),
    [](const auto& info) { return caseName(info.param); });

TEST_P(MorvaneFailureTest, EndsTheProgramWithItsLineAnd99)
{
    XServer x;
    if (x.missing())
        GTEST_SKIP() << noXvfb;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const FailedCall& failed = GetParam();
    std::vector<std::string> environment = windowEnvironment(x);
    for (const std::string& entry : failingCall(failed.call, failed.error))
        environment.push_back(entry);
    ServerProcess server(programPath("morvane"), environment);
    if (failed.needsClient) {
        ASSERT_TRUE(server.waitUntilListening(false, startDeadline));
        sendAll(connectTcp(), "ping");
    }
    int status = server.waitForExit(startDeadline);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << status;
    EXPECT_EQ(lineStart(failed), server.error());
}
