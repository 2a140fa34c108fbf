#include "clients.h"
#include "console.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>
#include <vector>

// What printLine writes on standard output, caught on a pipe.
static std::string printedLine(const std::string& text)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    int console = dup(STDOUT_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    printLine("<%s>", text.c_str());
    dup2(console, STDOUT_FILENO);
    close(console);
    close(pipeEnds[1]);
    std::string printed;
    char chunk[4096];
    ssize_t length;
    while ((length = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        printed.append(chunk, length);
    close(pipeEnds[0]);
    return printed;
}

TEST(PrintLineTest, PrintsTheFormattedTextAndANewlineWhateverItsLength)
{
    // Around the room a line has on the stack, and far beyond it.
    for (size_t length : {0, 252, 253, 254, 255, 256, 3000}) {
        std::string text(length, 'x');
        EXPECT_EQ("<" + text + ">\n", printedLine(text)) << length << " bytes";
    }
}

namespace {

struct EchoServer {
    const char* program;
    bool udp;
};

void PrintTo(const EchoServer& server, std::ostream* out)
{
    *out << server.program;
}

class LostConsoleTest : public ::testing::TestWithParam<EchoServer> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    EachServer, LostConsoleTest,
    ::testing::Values(EchoServer{"quirrel", false}, EchoServer{"pendrith", false},
                      EchoServer{"vintock", true}, EchoServer{"skarrow", true}),
    [](const auto& info) { return std::string(info.param.program); });

// Sends each message from a client of its own and checks that it comes back whole; stops
// at the first that does not.
static void expectEachEchoed(bool udp, const std::vector<std::string>& messages)
{
    for (const std::string& message : messages) {
        std::string answer;
        if (udp) {
            int client = openUdp();
            sendDatagram(client, message);
            std::optional<Datagram> datagram = receiveDatagram(client);
            answer = datagram ? datagram->bytes : "no answer";
            close(client);
        } else {
            int client = connectTcp();
            answer = echoOf(client, message);
            close(client);
        }
        ASSERT_EQ(message, answer);
    }
}

TEST_P(LostConsoleTest, ServerWhoseOutputReaderHasGoneGoesOnEchoing)
{
    ServerProcess server(programPath(GetParam().program), {}, Output::readerGone);
    ASSERT_TRUE(server.waitUntilListening(GetParam().udp));
    expectEachEchoed(GetParam().udp, {"one", "two", "three"});
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
}

TEST_P(LostConsoleTest, ServerWhoseOutputFileReachesItsSizeLimitGoesOnEchoing)
{
    ServerProcess server(programPath(GetParam().program), {}, Output::limitedFile);
    ASSERT_TRUE(server.waitUntilListening(GetParam().udp));
    // Their lines come to more than twice the limit; a TCP message is two chunks.
    expectEachEchoed(GetParam().udp, std::vector<std::string>(200, std::string(40, 'x')));
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
    EXPECT_EQ(outputFileLimit, static_cast<long>(server.outputFile().size()));
}

// Where a descriptor of the process leads, e.g. "/dev/null".
static std::string descriptorTarget(pid_t process, int fd)
{
    char target[256];
    std::string link = "/proc/" + std::to_string(process) + "/fd/" + std::to_string(fd);
    ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length < 0 ? "not open" : std::string(target, length);
}

// Started that way, the listening socket would take descriptor 0 and the first client's
// connection descriptor 1, and every printed line, with what other clients send, would go
// to the first client.
TEST(ClosedConsoleTest, QuirrelWithStandardInputAndOutputClosedSendsEachClientItsOwnEchoAlone)
{
    ServerProcess server(programPath("quirrel"), {}, Output::collected,
                         {STDIN_FILENO, STDOUT_FILENO});
    ASSERT_TRUE(server.waitUntilListening());
    int first = connectTcp();
    std::string toFirst = echoOf(first, "first");
    int second = connectTcp();
    std::string toSecond = echoOf(second, "SECRET-OF-B");
    toFirst += echoOf(first, "again");
    // And whatever else comes in a short while: a printed line, the other's text.
    toFirst += receiveBytes(first, 4096, 300ms);
    toSecond += receiveBytes(second, 4096, 0ms);
    EXPECT_EQ("firstagain", toFirst);
    EXPECT_EQ(std::string::npos, toFirst.find("SECRET-OF-B")) << "the second's text";
    EXPECT_EQ("SECRET-OF-B", toSecond);
    EXPECT_EQ("/dev/null", descriptorTarget(server.pid(), STDIN_FILENO));
    EXPECT_EQ("/dev/null", descriptorTarget(server.pid(), STDOUT_FILENO));
    close(second);
    close(first);
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
}
