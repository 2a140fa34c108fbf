// The datagram exchange as both UDP servers run it: vintock on its only thread, skarrow on
// its receiving thread.

#include "clients.h"
#include "cp932.h"
#include "failed_call.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;

namespace {

struct UdpServer {
    const char* program;
    bool awaitsInput;  // a failure waits for one character on standard input
};

const UdpServer udpServers[] = {{"vintock", false}, {"skarrow", true}};

void PrintTo(const UdpServer& server, std::ostream* out)
{
    *out << server.program;
}

std::string serverName(const ::testing::TestParamInfo<UdpServer>& info)
{
    return info.param.program;
}

// What the server printed for datagrams once the last of the expected lines is out,
// without skarrow's thread line, which may come before or between them.
std::string datagramLines(ServerProcess& server, const std::string& expected)
{
    std::string lastLine = expected.substr(expected.rfind('\n', expected.size() - 2) + 1);
    EXPECT_TRUE(server.waitForOutput(lastLine)) << server.output();
    return std::regex_replace(server.output(), std::regex("with thread [0-9]+\n"), "");
}

// Checks how the server ends once its failure line is out: with exit code 1, and only
// after a character has arrived on standard input when its form waits for one.
void expectEndsWithCode1(ServerProcess& server, bool awaitsInput)
{
    ASSERT_TRUE(server.waitForError("\n")) << "no failure line";
    if (awaitsInput) {
        EXPECT_EQ(-1, server.waitForExit(300ms)) << "ended before any input";
        server.writeInput("x");
    }
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
}

class UdpEchoTest : public ::testing::TestWithParam<UdpServer> {
protected:
    void SetUp() override { ASSERT_TRUE(server.waitUntilListening(true)); }

    ServerProcess server{programPath(GetParam().program)};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothServers, UdpEchoTest, ::testing::ValuesIn(udpServers), serverName);

TEST_P(UdpEchoTest, AnswersEachDatagramFromPort8000AndPrintsItAfterTheSenderAddress)
{
    struct Case {
        std::string sent;
        std::string answer;
        std::string printed;
    };
    const std::string full(64, 'a');
    const Case cases[] = {
        {"", "", ""},
        {full, full, full},
        {"ab\0cd"s, "ab\0cd"s, "ab"},
        {"100%s%n", "100%s%n", "100%s%n"},
        // Longer than a receive takes: its first 64 bytes, and the server goes on.
        {std::string(64, 'b') + std::string(36, 'c'), std::string(64, 'b'),
         std::string(64, 'b')},
    };
    int client = openUdp();
    std::string lines;
    for (const Case& c : cases) {
        sendDatagram(client, c.sent);
        std::optional<Datagram> answer = receiveDatagram(client);
        ASSERT_TRUE(answer) << "no answer to " << c.sent.size() << " bytes";
        EXPECT_EQ(c.answer, answer->bytes);
        EXPECT_EQ(8000, answer->senderPort);
        lines += "127.0.0.1: " + c.printed + "\n";
    }
    close(client);
    EXPECT_EQ(lines, datagramLines(server, lines));
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
}

TEST_P(UdpEchoTest, SeveralSendersAreEachAnsweredAtTheirOwnPortInOrderOfArrival)
{
    const int senders = 3, rounds = 2;
    int clients[senders];
    std::string lines;
    for (int& client : clients)
        client = openUdp();
    for (int round = 0; round < rounds; round++)
        for (int sender = 0; sender < senders; sender++) {
            std::string message = "sender " + std::to_string(sender) + " round " +
                                  std::to_string(round);
            sendDatagram(clients[sender], message);
            lines += "127.0.0.1: " + message + "\n";
        }
    for (int round = 0; round < rounds; round++)
        for (int sender = 0; sender < senders; sender++) {
            std::optional<Datagram> answer = receiveDatagram(clients[sender]);
            ASSERT_TRUE(answer);
            EXPECT_EQ("sender " + std::to_string(sender) + " round " + std::to_string(round),
                      answer->bytes);
        }
    for (int client : clients) {
        EXPECT_FALSE(receiveDatagram(client, 100ms)) << "an answer meant for another sender";
        close(client);
    }
    EXPECT_EQ(lines, datagramLines(server, lines));
}

TEST_P(UdpEchoTest, DatagramFromPortZeroIsPrintedUnansweredAndTheServerGoesOn)
{
    ASSERT_TRUE(sendForgedDatagram("nowhere", INADDR_LOOPBACK, 0)) << "no raw socket";
    int client = openUdp();
    sendDatagram(client, "next");
    std::optional<Datagram> answer = receiveDatagram(client);
    EXPECT_TRUE(answer && answer->bytes == "next");
    close(client);
    std::string lines = "127.0.0.1: nowhere\n127.0.0.1: next\n";
    EXPECT_EQ(lines, datagramLines(server, lines));
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
}

namespace {

// A small service of the test's own that answers every datagram to its sender, as echo,
// daytime, quote, chargen and time do, on a port of the namespace; it counts its answers.
class AnsweringService {
public:
    explicit AnsweringService(unsigned short port) : serviceSocket(openUdp())
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(serviceSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            answering = std::thread(&AnsweringService::answer, this);
    }

    ~AnsweringService()
    {
        stopping = true;
        if (answering.joinable())
            answering.join();
        close(serviceSocket);
    }

    bool running() const { return answering.joinable(); }
    int answers() const { return answered; }

private:
    void answer()
    {
        while (!stopping) {
            pollfd waiting = {serviceSocket, POLLIN, 0};
            if (poll(&waiting, 1, 10) <= 0)
                continue;
            char bytes[65536];
            sockaddr_in sender{};
            socklen_t senderLength = sizeof sender;
            ssize_t n = recvfrom(serviceSocket, bytes, sizeof bytes, 0,
                                 reinterpret_cast<sockaddr*>(&sender), &senderLength);
            if (n >= 0 && sendto(serviceSocket, bytes, n, 0, reinterpret_cast<sockaddr*>(&sender),
                                 senderLength) == n)
                answered++;
        }
    }

    int serviceSocket;
    std::atomic<bool> stopping{false};
    std::atomic<int> answered{0};
    std::thread answering;
};

// A source port that a datagram is forged from, and whether a service of the test answers
// on it; with none, the datagram comes from the server's own address and port.
struct ForgedSource {
    unsigned short port;
    bool answeringService;
};

const ForgedSource forgedSources[] = {
    {8000, false},  // the server itself, or another of these servers
    {7, true},      // echo
    {13, true},     // daytime
    {17, true},     // quote
    {19, true},     // chargen
    {37, true},     // time
};

void PrintTo(const ForgedSource& source, std::ostream* out)
{
    *out << "port " << source.port;
}

class UdpForgedSourceTest
    : public ::testing::TestWithParam<std::tuple<UdpServer, ForgedSource>> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    EachSource, UdpForgedSourceTest,
    ::testing::Combine(::testing::ValuesIn(udpServers), ::testing::ValuesIn(forgedSources)),
    [](const auto& info) {
        return std::get<0>(info.param).program + "_FromPort"s +
               std::to_string(std::get<1>(info.param).port);
    });

// Answered, such a datagram would start an echo loop: the server answering itself, or it
// and the service answering each other, for ever. The loop's lines would come by the
// thousand in the short while that the test waits.
TEST_P(UdpForgedSourceTest, DatagramFromAPortThatAnswersEveryDatagramIsPrintedOnceAndNotAnswered)
{
    auto [udpServer, source] = GetParam();
    std::optional<AnsweringService> service;
    if (source.answeringService) {
        service.emplace(source.port);
        ASSERT_TRUE(service->running()) << "port " << source.port << " could not be bound";
    }
    ServerProcess server(programPath(udpServer.program));
    ASSERT_TRUE(server.waitUntilListening(true));
    ASSERT_TRUE(sendForgedDatagram("forged", INADDR_LOOPBACK, source.port)) << "no raw socket";
    int client = openUdp();
    sendDatagram(client, "next");
    std::optional<Datagram> answer = receiveDatagram(client);
    EXPECT_TRUE(answer && answer->bytes == "next");
    close(client);
    std::this_thread::sleep_for(300ms);
    std::string lines = "127.0.0.1: forged\n127.0.0.1: next\n";
    std::string printed = datagramLines(server, lines);
    int forgedLines = 0;
    for (size_t at = printed.find("forged\n"); at != std::string::npos;
         at = printed.find("forged\n", at + 1))
        forgedLines++;
    EXPECT_EQ(1, forgedLines) << "the forged datagram went round";
    if (forgedLines == 1) {
        EXPECT_EQ(lines, printed);
    }
    if (service) {
        EXPECT_EQ(0, service->answers()) << "the server answered the service";
    }
    EXPECT_EQ("", server.settledError());
    EXPECT_TRUE(server.running());
}

namespace {

const FailedCall failedCalls[] = {
    {"socket", 97, false, "ソケット生成に失敗"},
    {"recvfrom", 5, false, "受信に失敗"},
    {"sendto", 105, true, "受信、送信長不一致"},
    {"sendto:short", 0, true, "受信、送信長不一致"},
};

// The messages' lengths in code page 932, as the servers write them.
const std::map<std::string, size_t> messageBytes = {
    {"ソケット生成に失敗", 18}, {"バインドに失敗", 14}, {"受信に失敗", 10}, {"受信、送信長不一致", 18}};

class UdpFailureTest : public ::testing::TestWithParam<std::tuple<UdpServer, FailedCall>> {};

}  // namespace

// Each case is a test of its own, so that each server has a fresh network namespace.
INSTANTIATE_TEST_SUITE_P(
    EachCall, UdpFailureTest,
    ::testing::Combine(::testing::ValuesIn(udpServers), ::testing::ValuesIn(failedCalls)),
    [](const auto& info) {
        return std::get<0>(info.param).program + "_"s + caseName(std::get<1>(info.param));
    });

TEST_P(UdpFailureTest, WritesItsJapaneseLineAndEndsWithCode1)
{
    auto [udpServer, failed] = GetParam();
    ServerProcess server(programPath(udpServer.program), failingCall(failed.call, failed.error));
    if (failed.needsClient) {
        ASSERT_TRUE(server.waitUntilListening(true));
        int client = openUdp();
        sendDatagram(client, "ping");
        close(client);
    }
    expectEndsWithCode1(server, udpServer.awaitsInput);
    EXPECT_EQ(0u, server.error().rfind(lineStart(failed), 0)) << server.error();
    EXPECT_EQ(messageBytes.at(failed.message), server.error().find(": "));
}

namespace {

class UdpBindTest : public ::testing::TestWithParam<UdpServer> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothServers, UdpBindTest, ::testing::ValuesIn(udpServers), serverName);

TEST_P(UdpBindTest, PortAlreadyTakenWritesBindFailed98AndEndsWithCode1)
{
    int holder = holdServerPort(SOCK_DGRAM);
    ASSERT_GE(holder, 0);
    ServerProcess server(programPath(GetParam().program));
    expectEndsWithCode1(server, GetParam().awaitsInput);
    EXPECT_EQ(cp932("バインドに失敗") + ": 98\n", server.error());
    EXPECT_EQ(messageBytes.at("バインドに失敗"), server.error().find(": "));
    close(holder);
}

TEST_P(UdpBindTest, SecondServerBesideARunningOneWritesBindFailed98AndEndsWithCode1)
{
    ServerProcess running(programPath(GetParam().program));
    ASSERT_TRUE(running.waitUntilListening(true));
    ServerProcess second(programPath(GetParam().program));
    expectEndsWithCode1(second, GetParam().awaitsInput);
    EXPECT_EQ(cp932("バインドに失敗") + ": 98\n", second.error());

    int client = openUdp();
    sendDatagram(client, "still here");
    auto answer = receiveDatagram(client);
    ASSERT_TRUE(answer) << "the running server answers alone";
    EXPECT_EQ("still here", answer->bytes);
    EXPECT_FALSE(receiveDatagram(client, 200ms)) << "a second answer";
    close(client);
}
