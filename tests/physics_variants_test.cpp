#include "clients.h"
#include "server_process.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A window on a loaded machine, or under a sanitizer, takes its time to open.
const auto startTimeout = 30s;
const auto frameTimeout = 30s;
const auto severalFrames = 1s;
const auto endTimeout = 60s;  // once its X server has gone; a sanitizer ends slowly

struct Variant {
    const char* program;
    bool pushes;  // whether f pushes the newest box up
};

void PrintTo(const Variant& variant, std::ostream* out)
{
    *out << variant.program;
}

struct PoseLine {
    int index;
    double height;
};

// The pose lines of the display in printed text, which may begin in the middle of a line.
std::vector<PoseLine> poseLinesIn(const std::string& printed)
{
    static const std::regex poseLine("([0-9]+) (-?[0-9]+\\.[0-9]{6}) 1\n");
    std::string whole = printed.substr(std::min(printed.find('\n') + 1, printed.size()));
    std::vector<PoseLine> lines;
    for (std::sregex_iterator it(whole.begin(), whole.end(), poseLine), end; it != end; ++it)
        lines.push_back({std::stoi((*it)[1]), std::stod((*it)[2])});
    return lines;
}

// tessaly1 or tessaly started with its window on an X server of its own, and its client.
// Mesa draws on the GLUT thread alone: the work of its rasterizer threads would be hidden
// from the thread checker.
class PhysicsVariantsTest : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        if (x.missing())
            GTEST_SKIP() << "needs Xvfb, to give the program's window a screen of its own";
        ASSERT_TRUE(x.running()) << "Xvfb did not start";
        server = std::make_unique<ServerProcess>(
            programPath(GetParam().program),
            std::vector<std::string>{x.displayEntry(), "LP_NUM_THREADS=0"});
        ASSERT_TRUE(server->waitUntilListening(false, startTimeout)) << server->error();
        client = connectTcp();
        ASSERT_TRUE(server->waitForOutput("thread ", frameTimeout));
    }

    void TearDown() override
    {
        if (client >= 0)
            close(client);
        if (server) {
            EXPECT_EQ("", server->settledError());
        }
    }

    // Sends a chunk and waits for its echo, which comes once its command has run; the
    // pose lines printed from then on are those after the command.
    void sendChunk(const std::string& chunk)
    {
        sendAll(client, chunk);
        ASSERT_EQ(chunk, receiveBytes(client, chunk.size(), frameTimeout));
        printedBefore = server->output().size();
    }

    std::vector<PoseLine> poseLinesSinceLastChunk()
    {
        return poseLinesIn(server->output().substr(printedBefore));
    }

    // Waits until the pose lines since the last chunk meet the condition.
    bool waitForPoses(const std::function<bool(const std::vector<PoseLine>&)>& condition)
    {
        auto deadline = Clock::now() + frameTimeout;
        while (Clock::now() < deadline) {
            if (condition(poseLinesSinceLastChunk()))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    bool waitForHeight(const std::function<bool(double)>& reached)
    {
        return waitForPoses([&](const std::vector<PoseLine>& lines) {
            for (const PoseLine& line : lines)
                if (reached(line.height))
                    return true;
            return false;
        });
    }

    bool waitForLines(size_t count)
    {
        return waitForPoses([&](const std::vector<PoseLine>& lines) { return lines.size() >= count; });
    }

    XServer x;
    std::unique_ptr<ServerProcess> server;
    int client = -1;
    size_t printedBefore = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrograms, PhysicsVariantsTest,
                         ::testing::Values(Variant{"tessaly1", true}, Variant{"tessaly", false}),
                         [](const auto& info) { return std::string(info.param.program); });

TEST_P(PhysicsVariantsTest, DropsABoxThatFallsFromFiveOntoTheGround)
{
    sendChunk("E");
    ASSERT_TRUE(waitForHeight([](double y) { return y < -4.9; })) << server->output();
    const size_t afterLanding = 20;
    ASSERT_TRUE(waitForLines(poseLinesSinceLastChunk().size() + afterLanding)) << server->output();
    std::vector<PoseLine> lines = poseLinesSinceLastChunk();
    EXPECT_GT(lines.front().height, 4);
    EXPECT_LE(lines.front().height, 5);
    for (const PoseLine& line : lines) {
        EXPECT_EQ(1, line.index) << "the ground is index 0 and never awake";
        EXPECT_GT(line.height, -5.3) << "into the ground";
    }
    EXPECT_NEAR(-5, lines.back().height, 0.05) << "at rest on the ground";
}

TEST_P(PhysicsVariantsTest, FAfterTheBoxHasLandedLiftsItOnlyInTessaly1)
{
    sendChunk("E");
    ASSERT_TRUE(waitForHeight([](double y) { return y < -4.9; })) << server->output();
    sendChunk("f");
    if (GetParam().pushes) {
        EXPECT_TRUE(waitForHeight([](double y) { return y > 0; })) << server->output();
        return;
    }
    const size_t frames = 20;  // the push would show within a few
    ASSERT_TRUE(waitForLines(frames)) << server->output();
    for (const PoseLine& line : poseLinesSinceLastChunk())
        EXPECT_LT(line.height, -4.5);
}

TEST_P(PhysicsVariantsTest, ChunksActOnTheirFirstByteOnly)
{
    for (const char* chunk : {"e", "F", "f", "fE"})
        sendChunk(chunk);
    EXPECT_TRUE(server->waitForOutput("\ne\nF\nf\nfE\n")) << server->output();
    std::this_thread::sleep_for(severalFrames);  // none with a box
    EXPECT_TRUE(poseLinesIn(server->output()).empty()) << "no box dropped: " << server->output();

    sendChunk("Ef");
    ASSERT_TRUE(waitForLines(1)) << server->output();
    sendChunk("fE");
    if (GetParam().pushes) {
        EXPECT_TRUE(waitForHeight([](double y) { return y > 5.5; })) << server->output();
    }
    ASSERT_TRUE(waitForLines(20)) << server->output();
    for (const PoseLine& line : poseLinesIn(server->output())) {
        EXPECT_EQ(1, line.index) << "one box only";
        if (!GetParam().pushes) {
            EXPECT_LE(line.height, 5);
        }
    }
}

// Xlib ends the program from the GLUT thread when the X server goes, often in the middle
// of a frame, which holds the world, while the client thread drops box after box: the
// exit must neither wait for the world nor meet it torn down.
TEST_P(PhysicsVariantsTest, EndsWithXlibsLineWhenItsXServerGoesWhileBoxesDrop)
{
    std::thread flood([this] {
        while (echoOf(client, "E") == "E") {
        }
    });
    EXPECT_TRUE(waitForLines(1)) << server->output();
    x.stop();
    int status = server->waitForExit(endTimeout);
    flood.join();
    resetConnection(client);  // leaves port 8000 free at once for the next server
    client = -1;
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << server->error();
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_TRUE(x.brokenConnectionIn(server->error())) << server->error();
    server.reset();  // its one line on standard error is Xlib's, looked at above
}
