// vintock and skarrow under load: many datagrams from several senders at once.

#include "load_clients.h"
#include "server_process.h"

#include <gtest/gtest.h>

namespace {

class UdpEchoLoadTest : public ::testing::TestWithParam<const char*> {};

// Each server is a test of its own, so that each has a fresh network namespace.
INSTANTIATE_TEST_SUITE_P(EachServer, UdpEchoLoadTest, ::testing::Values("vintock", "skarrow"),
                         [](const auto& info) { return std::string(info.param); });

// How many of the sent datagrams did not come back as they were, in their place.
int wrongAnswers(const std::vector<std::string>& sent, const std::vector<std::string>& answers)
{
    int wrong = 0;
    for (size_t i = 0; i < sent.size(); i++)
        wrong += i >= answers.size() || answers[i] != sent[i];
    return wrong;
}

}  // namespace

TEST_P(UdpEchoLoadTest, HundredThousandDatagramsFromEightSendersComeBackExactlyToTheirSenders)
{
    ServerProcess server(programPath(GetParam()));
    ASSERT_TRUE(server.waitUntilListening(true));
    const int senderCount = 8;
    std::mt19937 random(8000);
    std::vector<std::vector<std::string>> datagrams;
    for (int sender = 0; sender < senderCount; sender++)
        datagrams.push_back(randomChunks(random, 100000 / senderCount, 0, 64));

    // Four unanswered datagrams per sender keep the server's receive queue far from full.
    std::vector<std::vector<std::string>> answers = exchangeDatagrams(datagrams, 4);
    for (int sender = 0; sender < senderCount; sender++) {
        EXPECT_EQ(datagrams[sender].size(), answers[sender].size()) << "sender " << sender;
        EXPECT_EQ(0, wrongAnswers(datagrams[sender], answers[sender])) << "sender " << sender;
    }
    EXPECT_TRUE(server.running());
}
