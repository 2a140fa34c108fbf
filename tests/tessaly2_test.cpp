#include "clients.h"
#include "failed_call.h"
#include "server_process.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// A window on a loaded machine, or under a sanitizer, takes its time to open; many
// frames are drawn in the time a scene is watched for one.
const auto startTimeout = 30s;
const auto severalFrames = 500ms;
const auto endTimeout = 60s;  // once its X server has gone; a sanitizer ends slowly

const std::regex clientLines("Handling client 127\\.0\\.0\\.1\nthread [0-9]+\n");

// The first pose lines of a dropped box: turned 0.826316 rad about z, above the origin.
const std::regex droppedBoxPose("0\\.826316, 0\\.000000, 0\\.000000, 1\\.000000\n"
                                "0\\.000000, [45]\\.[0-9]{6}, 0\\.000000\n");

// tessaly2 started with its window on an X server of its own. Mesa draws on the GLUT
// thread alone: the work of its rasterizer threads would be hidden from the thread checker.
class Tessaly2Test : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // closed: standard descriptors that the program starts with closed.
    void start(std::vector<std::string> environment = {}, std::vector<int> closed = {})
    {
        if (x.missing())
            GTEST_SKIP() << "needs Xvfb, to give the program's window a screen of its own";
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        environment.push_back(x.displayEntry());
        environment.push_back("LP_NUM_THREADS=0");
        server = std::make_unique<ServerProcess>(programPath("tessaly2"), environment,
                                                 Output::collected, closed);
        ASSERT_TRUE(server->waitUntilListening(false, startTimeout)) << server->error();
    }

    // Whether most of the screen, which the window covers, has been cleared to white.
    bool sceneShown()
    {
        return XServer::whitePixels(x.screen()) > XServer::width * XServer::height / 2;
    }

    bool printsPoses() { return server->output().find(", ") != std::string::npos; }
    bool waitForPoses() { return server->waitForOutput(", "); }

    // Waits until the condition holds; false when it does not within the start timeout.
    static bool waitUntil(const std::function<bool()>& condition)
    {
        auto deadline = Clock::now() + startTimeout;
        while (!condition()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Waits until the screen has changed count times, so that at least as many frames
    // have been drawn since.
    bool waitForFrames(int count)
    {
        std::vector<unsigned char> last = x.screen();
        return waitUntil([&] {
            std::vector<unsigned char> now = x.screen();
            if (now != last) {
                count--;
                last = now;
            }
            return count <= 0;
        });
    }

    XServer x;
    std::unique_ptr<ServerProcess> server;
};

}  // namespace

TEST_F(Tessaly2Test, DrawsAndPrintsNothingUntilTheFirstClientThenItsTwoLines)
{
    std::this_thread::sleep_for(severalFrames);
    EXPECT_EQ("", server->output());
    EXPECT_FALSE(sceneShown()) << "a frame was drawn";

    int client = connectTcp();
    ASSERT_TRUE(server->waitForOutput("thread "));
    EXPECT_TRUE(waitUntil([this] { return sceneShown(); })) << "no frame drawn";
    EXPECT_TRUE(std::regex_match(server->output(), clientLines)) << server->output();
    close(client);
}

TEST_F(Tessaly2Test, EchoesEAndDropsABoxThatStartsTurnedAboutZ)
{
    int client = connectTcp();
    EXPECT_EQ("E", echoOf(client, "E"));
    // The chunk's text and newline may fall between pose lines, so the poses are looked
    // for among many frames' lines rather than right after the chunk.
    EXPECT_TRUE(waitUntil([this] { return std::regex_search(server->output(), droppedBoxPose); }))
        << server->output();
    close(client);
}

TEST_F(Tessaly2Test, OnlyAChunkThatBeginsWithEDropsABox)
{
    int client = connectTcp();
    // Each is sent once the one before has come back, so each is a chunk of its own.
    for (std::string chunk : {"e"s, "xE"s, "\0E"s})
        EXPECT_EQ(chunk, echoOf(client, chunk));
    ASSERT_TRUE(server->waitForOutput("xE\n"));
    std::this_thread::sleep_for(severalFrames);  // none with a box
    EXPECT_FALSE(printsPoses()) << server->output();

    EXPECT_EQ("EEE", echoOf(client, "EEE"));
    EXPECT_TRUE(waitForPoses()) << server->output();
    close(client);
}

TEST_F(Tessaly2Test, SecondClientIsNeverServed)
{
    int first = connectTcp();
    ASSERT_TRUE(server->waitForOutput("thread "));
    int second = connectTcp();  // the backlog takes it, nothing accepts it
    sendAll(second, "E");
    EXPECT_EQ("", receiveBytes(second, 1, 1s));
    EXPECT_EQ("x", echoOf(first, "x"));
    EXPECT_FALSE(printsPoses());
    EXPECT_EQ(1u, std::regex_replace(server->output(), std::regex("[^H]"), "").size())
        << server->output();
    close(second);
    close(first);
}

TEST_F(Tessaly2Test, SceneGoesOnAfterTheClientLeaves)
{
    int client = connectTcp();
    EXPECT_EQ("E", echoOf(client, "E"));
    close(client);
    ASSERT_TRUE(waitForPoses());
    // The box falls on; its poses go on coming after the client has gone.
    size_t seen = server->output().size();
    EXPECT_TRUE(waitUntil([&] { return server->output().size() > seen; }));
    EXPECT_EQ("", server->settledError());
    EXPECT_TRUE(server->running());
}

TEST_F(Tessaly2Test, StoppedWithItsClientConnectedStartsAgainAtOnce)
{
    int client = connectTcp();
    EXPECT_EQ("E", echoOf(client, "E"));
    kill(server->pid(), SIGTERM);
    ASSERT_NE(-1, server->waitForExit());
    EXPECT_TRUE(peerCloses(client));
    close(client);
    ASSERT_TRUE(serverPortWaitsOutAConnection());

    start();
    client = connectTcp();
    EXPECT_EQ("E", echoOf(client, "E"));
    close(client);
    EXPECT_TRUE(waitForPoses());
}

TEST_F(Tessaly2Test, ManyDropsAsFastAsTheClientCanLeaveNoReport)
{
    int client = connectTcp();
    for (int i = 0; i < 300; i++)
        ASSERT_EQ("E", echoOf(client, "E")) << "drop " << i;
    close(client);
    ASSERT_TRUE(waitForPoses());
    EXPECT_TRUE(waitForFrames(3)) << "of 300 boxes";
    EXPECT_EQ("", server->settledError());
    EXPECT_TRUE(server->running());
}

// Xlib ends the program from the GLUT thread when the X server goes, often in the middle
// of a frame, which holds the world, while the client thread drops box after box: the
// exit must neither wait for the world nor meet it torn down.
TEST_F(Tessaly2Test, EndsWithXlibsLineWhenItsXServerGoesWhileBoxesDrop)
{
    int client = connectTcp();
    std::thread flood([client] {
        while (echoOf(client, "E") == "E") {
        }
    });
    EXPECT_TRUE(waitForPoses());
    x.stop();
    int status = server->waitForExit(endTimeout);
    flood.join();
    resetConnection(client);  // leaves port 8000 free at once for the next server
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << server->error();
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_TRUE(x.brokenConnectionIn(server->error())) << server->error();
}

namespace {

class Tessaly2ClosedOutputTest : public Tessaly2Test {
protected:
    void SetUp() override { start({}, {STDOUT_FILENO}); }
};

}  // namespace

// Started that way, its X connection would take descriptor 1: its pose lines would go into
// the X protocol, and it would hang at the first box, holding the world.
TEST_F(Tessaly2ClosedOutputTest, DropsABoxOnEAndKeepsDrawing)
{
    int client = connectTcp();
    EXPECT_EQ("x", echoOf(client, "x"));
    ASSERT_TRUE(waitUntil([this] { return sceneShown(); })) << "no frame drawn";
    std::this_thread::sleep_for(severalFrames);
    std::vector<unsigned char> empty = x.screen();
    std::this_thread::sleep_for(severalFrames);
    ASSERT_TRUE(x.screen() == empty) << "the scene moves with no box";

    EXPECT_EQ("E", echoOf(client, "E"));
    EXPECT_TRUE(waitForFrames(3)) << "no box falls";
    EXPECT_EQ("E", echoOf(client, "E"));
    EXPECT_TRUE(waitForFrames(3)) << "no frame after the second box";
    close(client);
    EXPECT_EQ("", server->settledError());
    EXPECT_TRUE(server->running());
}

namespace {

class Tessaly2FailedEchoTest : public Tessaly2Test,
                               public ::testing::WithParamInterface<FailedCall> {
protected:
    void SetUp() override { start(failingCall(GetParam().call, GetParam().error, 1)); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(EachFailure, Tessaly2FailedEchoTest,
                         ::testing::Values(FailedCall{"send", 5, true, "send() failed"},
                                           FailedCall{"send:short", 5, true, "send() failed"}),
                         [](const auto& info) { return caseName(info.param); });

// The first echo goes through; the second fails while the GLUT thread steps and draws
// the first box, and the exit must not trip over it.
TEST_P(Tessaly2FailedEchoTest, EndsTheServerWith99WhileTheSceneRuns)
{
    int client = connectTcp();
    EXPECT_EQ("E", echoOf(client, "E"));
    ASSERT_TRUE(waitForPoses());
    sendAll(client, "Ex");  // two bytes, so that a short echo leaves one to send
    int status = server->waitForExit(startTimeout);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << server->error();
    EXPECT_EQ(99, WEXITSTATUS(status));
    std::string error = server->error();
    EXPECT_EQ(0u, error.rfind(lineStart(GetParam()), 0)) << error;
    EXPECT_EQ(1, std::count(error.begin(), error.end(), '\n')) << "one line alone: " << error;
    std::string printed = std::regex_replace(server->output(), std::regex("[^E]"), "");
    EXPECT_EQ("E", printed) << "the failed chunk is not printed";
    resetConnection(client);  // leaves port 8000 free at once for the next server
}

namespace {

// A send that fails because the client's network reported a parameter problem or a failed
// source route in the server's packets, after the first echo has gone through.
class Tessaly2LostClientTest : public Tessaly2Test, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { start(failingCall("send", GetParam(), 1, 1)); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(EachError, Tessaly2LostClientTest, ::testing::Values(EPROTO, EOPNOTSUPP),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_P(Tessaly2LostClientTest, EndsOnlyTheClientAndTheBoxesFallOn)
{
    int client = connectTcp();
    EXPECT_EQ("E", echoOf(client, "E"));
    ASSERT_TRUE(waitForPoses());
    sendAll(client, "E");
    EXPECT_TRUE(peerCloses(client));
    close(client);
    EXPECT_TRUE(waitForFrames(3)) << "the scene stands still";
    EXPECT_EQ("", server->settledError());
    EXPECT_TRUE(server->running());
}
