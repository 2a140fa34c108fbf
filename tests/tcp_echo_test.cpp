// What both TCP echo servers do alike: quirrel, which prints a chunk after its echo, and
// pendrith, which prints it before, on a "Received: " line.

#include "clients.h"
#include "cp932.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TcpServer {
    const char* program;
    const char* chunkPrefix;  // what stands before a chunk's text on its line
    bool printsBeforeEcho;
    const char* clientLines;  // the lines it prints for each client, as a pattern
    const char* acceptedLine; // how the line it prints once a client is taken begins
    const char* bindFailed;   // in UTF-8; pendrith's is written in code page 932
};

const TcpServer tcpServers[] = {
    {"quirrel", "", false, "Handling client 127\\.0\\.0\\.1\n|thread [0-9]+\n", "thread ",
     "bind failed"},
    {"pendrith", "Received: ", true, "Accepted 127\\.0\\.0\\.1\n|Closed\n", "Accepted ",
     "バインドに失敗"},
};

void PrintTo(const TcpServer& server, std::ostream* out)
{
    *out << server.program;
}

std::string serverName(const ::testing::TestParamInfo<TcpServer>& info)
{
    return info.param.program;
}

class TcpEchoTest : public ::testing::TestWithParam<TcpServer> {
protected:
    void SetUp() override { ASSERT_TRUE(server.waitUntilListening()); }

    // A client that has been served, so that it is known to hold the server's attention.
    int servedClient()
    {
        int client = connectTcp();
        EXPECT_EQ("?", echoOf(client, "?"));
        return client;
    }

    ServerProcess server{programPath(GetParam().program)};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothServers, TcpEchoTest, ::testing::ValuesIn(tcpServers), serverName);

TEST_P(TcpEchoTest, LongMessageComesBackWholeAndIsPrintedInChunksOfAtMost32)
{
    std::string message;
    for (int i = 0; i < 99; i++)
        message += static_cast<char>('A' + i % 26);
    message += '!';
    int client = connectTcp();
    EXPECT_EQ(message, echoOf(client, message));
    close(client);
    ASSERT_TRUE(server.waitForOutput("!\n"));

    std::string printed =
        std::regex_replace(server.output(), std::regex(GetParam().clientLines), "");
    std::regex chunkLine(GetParam().chunkPrefix + std::string("([^\n]{1,32})\n"));
    std::string joined;
    for (auto line = std::sregex_iterator(printed.begin(), printed.end(), chunkLine);
         line != std::sregex_iterator(); ++line)
        joined += (*line)[1];
    EXPECT_EQ(message, joined);
    EXPECT_EQ("", std::regex_replace(printed, chunkLine, "")) << printed;
}

TEST_P(TcpEchoTest, EchoThatMeetsAClientThatHasGoneEndsOnlyThatClient)
{
    int gone = servedClient();
    // Standing still, the server cannot echo before the reset has reached it: it then
    // receives the first chunk, and its echo meets the reset.
    ASSERT_TRUE(server.stop());
    sendAll(gone, std::string(32, 'g') + std::string(8, 'z'));
    ASSERT_TRUE(resetReachesServer(gone));
    server.resume();

    int next = connectTcp();
    EXPECT_EQ("still here", echoOf(next, "still here"));
    close(next);
    EXPECT_TRUE(server.running());
    EXPECT_EQ("", server.error());
    ASSERT_TRUE(server.waitForOutput(GetParam().chunkPrefix + std::string("still here\n")));
    // Only a chunk printed before its echo shows.
    std::string printed = GetParam().chunkPrefix + std::string(32, 'g') + "\n";
    EXPECT_EQ(GetParam().printsBeforeEcho, server.output().find(printed) != std::string::npos)
        << server.output();
    EXPECT_EQ(std::string::npos, server.output().find('z')) << "the rest was received";
}

TEST_P(TcpEchoTest, ClientsThatResetWithoutReadingTheirEchoLeaveTheServerServing)
{
    for (int i = 0; i < 50; i++) {
        int client = connectTcp();
        sendAll(client, std::string(40, 'r'));  // more than one chunk
        resetConnection(client);
        // Taken before the next comes, which a full listen queue would hold back a second.
        ASSERT_TRUE(server.waitForOutput(GetParam().acceptedLine, i + 1));
    }
    int next = connectTcp();
    EXPECT_EQ("still here", echoOf(next, "still here"));
    close(next);
    EXPECT_TRUE(server.running());
    EXPECT_EQ("", server.error());
}

namespace {

class TcpBindTest : public ::testing::TestWithParam<TcpServer> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothServers, TcpBindTest, ::testing::ValuesIn(tcpServers), serverName);

TEST_P(TcpBindTest, PortAlreadyTakenEndsTheServerWithBindFailed98)
{
    int holder = holdServerPort(SOCK_STREAM);
    ASSERT_GE(holder, 0);
    ServerProcess server(programPath(GetParam().program));
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "status " << status;
    EXPECT_EQ(cp932(GetParam().bindFailed) + ": 98\n", server.error());
    close(holder);
}
