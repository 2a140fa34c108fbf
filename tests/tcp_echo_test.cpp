// What both TCP echo servers do alike: quirrel, which prints a chunk after its echo, and
// pendrith, which prints it before, on a "Received: " line.

#include "clients.h"
#include "cp932.h"
#include "far_host.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <csignal>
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
    const char* bindFailed;   // in UTF-8; pendrith's are written in code page 932
    const char* acceptFailed;
    const char* sendFailed;
};

const TcpServer tcpServers[] = {
    {"quirrel", "", false, "Handling client 127\\.0\\.0\\.1\n|thread [0-9]+\n", "thread ",
     "bind failed", "accept failed", "send() failed"},
    {"pendrith", "Received: ", true, "Accepted 127\\.0\\.0\\.1\n|Closed\n", "Accepted ",
     "バインドに失敗", "アクセプトに失敗", "送信と受信バイト数不一致"},
};

void PrintTo(const TcpServer& server, std::ostream* out)
{
    *out << server.program;
}

std::string serverName(const ::testing::TestParamInfo<TcpServer>& info)
{
    return info.param.program;
}

std::string serverAndErrorName(const ::testing::TestParamInfo<std::tuple<TcpServer, int>>& info)
{
    return std::get<0>(info.param).program + std::string("_") +
           std::to_string(std::get<1>(info.param));
}

// An ordinary client is served after what came before, and nothing went wrong: the
// server runs and has written nothing on standard error.
void expectServesTheNextClient(ServerProcess& server)
{
    int next = connectTcp();
    EXPECT_EQ("still here", echoOf(next, "still here", 30s));
    close(next);
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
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

TEST_P(TcpEchoTest, MessageOfSeveralChunksComesBackWithoutWaitingForTheClientsAcknowledgement)
{
    // A client puts off acknowledging a message's first chunk by 40 ms or more; the rest
    // must not wait for that. The median of several round trips passes over a slow one.
    int client = servedClient();
    for (size_t size : {33, 200}) {
        std::string message(size, 'm');
        std::vector<double> milliseconds;
        for (int i = 0; i < 21; i++) {
            auto start = Clock::now();
            ASSERT_EQ(message, echoOf(client, message));
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::nth_element(milliseconds.begin(), milliseconds.begin() + 10, milliseconds.end());
        EXPECT_LT(milliseconds[10], 10) << "median round trip of " << size << " bytes";
    }
    close(client);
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

    expectServesTheNextClient(server);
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
    expectServesTheNextClient(server);
}

namespace {

// What cuts short an echo that waits for a client that reads nothing.
enum class Cut { clientResets, serverStopsAndGoesOn };
const char* const cutNames[] = {"ClientResets", "ServerStopsAndGoesOn"};

void PrintTo(Cut cut, std::ostream* out)
{
    *out << cutNames[static_cast<int>(cut)];
}

class TcpWaitingEchoTest : public ::testing::TestWithParam<std::tuple<TcpServer, Cut>> {
protected:
    void SetUp() override { ASSERT_TRUE(server.waitUntilListening()); }

    ServerProcess server{programPath(std::get<0>(GetParam()).program)};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    BothServers, TcpWaitingEchoTest,
    ::testing::Combine(::testing::ValuesIn(tcpServers),
                       ::testing::Values(Cut::clientResets, Cut::serverStopsAndGoesOn)),
    [](const auto& info) {
        return std::get<0>(info.param).program + std::string("_") +
               cutNames[static_cast<int>(std::get<1>(info.param))];
    });

// Linux returns from such a wait with the part of the chunk that it had taken, which it
// has when the wait came in the middle of a chunk: a few rounds make that all but certain.
TEST_P(TcpWaitingEchoTest, EndsOnlyThatClientOrSendsTheRest)
{
    for (int round = 0; round < 5; round++) {
        int client = connectTcp();
        std::string sent = sendUntilServerWaits(client, server.pid());
        ASSERT_GT(sent.size(), 1u << 20);
        if (std::get<1>(GetParam()) == Cut::clientResets) {
            resetConnection(client);
            continue;
        }
        ASSERT_TRUE(server.stop());
        server.resume();
        EXPECT_TRUE(sent == receiveBytes(client, sent.size(), 60s)) << "every byte, in order";
        close(client);
    }
    expectServesTheNextClient(server);
}

namespace {

class TcpServerTest : public ::testing::TestWithParam<TcpServer> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothServers, TcpServerTest, ::testing::ValuesIn(tcpServers), serverName);

TEST_P(TcpServerTest, PortAlreadyTakenEndsTheServerWithBindFailed98)
{
    int holder = holdServerPort(SOCK_STREAM);
    ASSERT_GE(holder, 0);
    ServerProcess server(programPath(GetParam().program));
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "status " << status;
    EXPECT_EQ(cp932(GetParam().bindFailed) + ": 98\n", server.error());
    close(holder);
}

TEST_P(TcpServerTest, SecondServerBesideARunningOneEndsWithBindFailed98)
{
    ServerProcess running(programPath(GetParam().program));
    ASSERT_TRUE(running.waitUntilListening());
    ServerProcess second(programPath(GetParam().program));
    int status = second.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "status " << status;
    EXPECT_EQ(cp932(GetParam().bindFailed) + ": 98\n", second.error());
    expectServesTheNextClient(running);
}

TEST_P(TcpServerTest, StoppedWithAClientConnectedStartsAgainAtOnce)
{
    ServerProcess stopped(programPath(GetParam().program));
    ASSERT_TRUE(stopped.waitUntilListening());
    int client = connectTcp();
    EXPECT_EQ("before", echoOf(client, "before"));
    kill(stopped.pid(), SIGTERM);
    ASSERT_NE(-1, stopped.waitForExit());
    EXPECT_TRUE(peerCloses(client));
    close(client);
    ASSERT_TRUE(serverPortWaitsOutAConnection());

    ServerProcess again(programPath(GetParam().program));
    ASSERT_TRUE(again.waitUntilListening()) << again.error();
    expectServesTheNextClient(again);
}

TEST_P(TcpServerTest, AcceptOutOfDescriptorsIsReportedOnceAndTheClientIsServedAfterwards)
{
    ServerProcess server(programPath(GetParam().program), failingCall("accept", EMFILE, 0, 5));
    ASSERT_TRUE(server.waitUntilListening());
    int client = connectTcp();
    EXPECT_EQ("late", echoOf(client, "late"));
    close(client);
    const std::string failed = cp932(GetParam().acceptFailed) + ": 24\n";
    EXPECT_TRUE(server.waitForError(failed));
    EXPECT_EQ(failed, server.settledError());
    EXPECT_TRUE(server.running());
}

TEST_P(TcpServerTest, EchoesEveryByteWhenEachSendTakesOnlyPartOfIt)
{
    ServerProcess server(programPath(GetParam().program), failingCall("send:short", 0));
    ASSERT_TRUE(server.waitUntilListening());
    int client = connectTcp();
    EXPECT_EQ("whole", echoOf(client, "whole"));
    close(client);
    EXPECT_TRUE(server.waitForOutput(GetParam().chunkPrefix + std::string("whole\n")));
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
}

namespace {

// The errors of a send to a client that can no longer be reached: the system gave up on
// it, or its network reported it unreachable, or a parameter problem or a failed source
// route in the server's packets.
const int unreachableErrors[] = {ETIMEDOUT, EHOSTUNREACH, ENETUNREACH, EHOSTDOWN, EPROTO,
                                 EOPNOTSUPP};

class TcpUnreachableClientTest
    : public ::testing::TestWithParam<std::tuple<TcpServer, int>> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    BothServers, TcpUnreachableClientTest,
    ::testing::Combine(::testing::ValuesIn(tcpServers), ::testing::ValuesIn(unreachableErrors)),
    serverAndErrorName);

TEST_P(TcpUnreachableClientTest, EchoThatFailsEndsOnlyThatClient)
{
    auto [tcpServer, error] = GetParam();
    ServerProcess server(programPath(tcpServer.program), failingCall("send", error, 0, 1));
    ASSERT_TRUE(server.waitUntilListening());
    int unreachable = connectTcp();
    sendAll(unreachable, "lost");
    EXPECT_TRUE(peerCloses(unreachable));
    close(unreachable);
    expectServesTheNextClient(server);
}

namespace {

// The errors of a send that are the server's own, not its connection's.
const int ownSendErrors[] = {EIO, ENOMEM, ENOBUFS, EACCES, ENETDOWN};

class TcpOwnSendErrorTest : public ::testing::TestWithParam<std::tuple<TcpServer, int>> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    BothServers, TcpOwnSendErrorTest,
    ::testing::Combine(::testing::ValuesIn(tcpServers), ::testing::ValuesIn(ownSendErrors)),
    serverAndErrorName);

TEST_P(TcpOwnSendErrorTest, EchoThatFailsEndsTheServerWithItsLineAnd99)
{
    auto [tcpServer, error] = GetParam();
    ServerProcess server(programPath(tcpServer.program), failingCall("send", error, 0, 1));
    ASSERT_TRUE(server.waitUntilListening());
    int client = connectTcp();
    sendAll(client, "ping");
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "status " << status;
    EXPECT_EQ(cp932(tcpServer.sendFailed) + ": " + std::to_string(error) + "\n", server.error());
    close(client);
}

namespace {

// How a client on a host of its own is lost: it vanishes (its link goes down) while its
// echo waits for it to read, or once it has read its echo, while the server waits for its
// next message; or, while its echo waits, its host turns the server's packets away with an
// ICMP unreachable, or the connection is aborted on the server's host.
enum class Loss {
    vanishesWhileItsEchoWaits,
    vanishesWhileIdle,
    rejectsAsPortUnreachable,
    rejectsAsProtocolUnreachable,
    abortedOnServerHost,
};
const char* const lossNames[] = {"VanishesWhileItsEchoWaits", "VanishesWhileIdle",
                                 "RejectsAsPortUnreachable", "RejectsAsProtocolUnreachable",
                                 "AbortedOnServerHost"};

void PrintTo(Loss loss, std::ostream* out)
{
    *out << lossNames[static_cast<int>(loss)];
}

bool rejects(Loss loss)
{
    return loss == Loss::rejectsAsPortUnreachable || loss == Loss::rejectsAsProtocolUnreachable;
}

class TcpLostClientTest : public ::testing::TestWithParam<std::tuple<TcpServer, Loss>> {
protected:
    void SetUp() override
    {
        if (!far.available())
            GTEST_SKIP() << "no network namespace and veth pair of the test's own";
        // The system gives up on a silent peer within seconds instead of many minutes.
        ASSERT_TRUE(setNetworkSetting("ipv4/tcp_retries2", "3"));
        ASSERT_TRUE(setNetworkSetting("ipv4/tcp_keepalive_time", "1"));
        ASSERT_TRUE(setNetworkSetting("ipv4/tcp_keepalive_intvl", "1"));
        ASSERT_TRUE(setNetworkSetting("ipv4/tcp_keepalive_probes", "2"));
        // Once a rejecting client reads, the server's send buffer must not grow to take all
        // it has still to echo: its echo goes on waiting, and what it sends meets the
        // rejection.
        if (rejects(std::get<1>(GetParam()))) {
            ASSERT_TRUE(setNetworkSetting("ipv4/tcp_wmem", "4096 16384 16384"));
        }
        server.emplace(programPath(std::get<0>(GetParam()).program));
        ASSERT_TRUE(server->waitUntilListening());
    }

    // Waits until the server holds count descriptors; false on timeout.
    bool waitForDescriptorCount(int count, std::chrono::milliseconds timeout)
    {
        auto deadline = Clock::now() + timeout;
        while (server->openDescriptorCount() != count && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return server->openDescriptorCount() == count;
    }

    FarHost far;
    std::optional<ServerProcess> server;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    BothServers, TcpLostClientTest,
    ::testing::Combine(::testing::ValuesIn(tcpServers),
                       ::testing::Values(Loss::vanishesWhileItsEchoWaits, Loss::vanishesWhileIdle,
                                         Loss::rejectsAsPortUnreachable,
                                         Loss::rejectsAsProtocolUnreachable,
                                         Loss::abortedOnServerHost)),
    [](const auto& info) {
        return std::get<0>(info.param).program + std::string("_") +
               lossNames[static_cast<int>(std::get<1>(info.param))];
    });

TEST_P(TcpLostClientTest, EndsOnlyThatClient)
{
    Loss loss = std::get<1>(GetParam());
    int descriptors = server->openDescriptorCount();
    int lost = far.connectToServer();
    ASSERT_GE(lost, 0);
    if (loss == Loss::vanishesWhileIdle) {
        ASSERT_EQ("hello", echoOf(lost, "hello"));
    } else {
        std::string sent = sendUntilServerWaits(lost, server->pid());
        ASSERT_GT(sent.size(), rejects(loss) ? 1u << 19 : 1u << 20);
    }
    switch (loss) {
    case Loss::vanishesWhileItsEchoWaits:
    case Loss::vanishesWhileIdle:
        far.loseLink();
        break;
    case Loss::rejectsAsPortUnreachable:
        ASSERT_TRUE(far.rejectServer("icmp-port-unreachable"));
        break;
    case Loss::rejectsAsProtocolUnreachable:
        ASSERT_TRUE(far.rejectServer("icmp-proto-unreachable"));
        break;
    case Loss::abortedOnServerHost:
        ASSERT_TRUE(far.abortConnections());
        break;
    }
    // Read, the client opens its window: the server sends again, into the rejection
    // (an unreachable for a probe of a shut window would be passed over).
    if (rejects(loss))
        receiveBytes(lost, 1u << 20, 1s);

    EXPECT_TRUE(waitForDescriptorCount(descriptors, 60s)) << "the connection is let go";
    close(lost);  // a vanished client's reset goes nowhere; a rejecting one's, after the end
    expectServesTheNextClient(*server);
}
