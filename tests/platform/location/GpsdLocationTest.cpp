#include "platform/location/GpsdLocation.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace golfview::platform {
namespace {

using namespace std::chrono_literals;

// A daemon on a loopback port that greets, gives one fix and goes away, for every client.
class HangingUpDaemon {
public:
    HangingUpDaemon() {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = std::to_string(ntohs(address.sin_port));
        listen(_listener, 8);
        _thread = std::thread([this] { Serve(); });
    }
    ~HangingUpDaemon() {
        shutdown(_listener, SHUT_RDWR);
        close(_listener);
        _thread.join();
    }
    HangingUpDaemon(const HangingUpDaemon&) = delete;
    HangingUpDaemon& operator=(const HangingUpDaemon&) = delete;

    const std::string& Port() const { return _port; }
    int Served() const { return _served; }

private:
    void Serve() {
        for (;;) {
            const int client = accept(_listener, nullptr, nullptr);
            if (client < 0) return;
            const std::string greeting =
                R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})"
                "\r\n";
            const std::string fix =
                R"({"class":"TPV","device":"/dev/fake","mode":3,"lat":47.3006,"lon":8.501})"
                "\r\n";
            send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL);
            send(client, fix.data(), fix.size(), MSG_NOSIGNAL);
            // Closed with the client's watch request unread, as a killed daemon is: the
            // connection is reset, and the client's next write fails.
            std::this_thread::sleep_for(50ms);
            close(client);
            ++_served;
        }
    }

    int _listener = -1;
    std::string _port;
    std::thread _thread;
    std::atomic<int> _served{0};
};

// A daemon that goes away must not end the host's process: libgps writes to the dead socket
// (the watch is switched off, the watch is asked again), which raises SIGPIPE, whose default is
// to kill. The host's own SIGPIPE handling is left as it was.
TEST(GpsdLocationTest, ADaemonThatHangsUpIsSaidAndTriedAgainWithoutKillingTheHost) {
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
    HangingUpDaemon daemon;
    std::vector<std::string> lines;
    GpsdLocation location("127.0.0.1", daemon.Port(),
                          [&](const std::string& line) { lines.push_back(line); });
    location.Start(5.0F, 1.0F);
    bool sawFix = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline && (daemon.Served() < 3 || !sawFix)) {
        (void)location.Status();
        if (const auto fix = location.LastFix()) {
            EXPECT_NEAR(fix->Latitude, 47.3006, 1e-4);
            sawFix = true;
        }
        std::this_thread::sleep_for(5ms);
    }
    location.Stop();
    EXPECT_TRUE(sawFix);
    EXPECT_GE(daemon.Served(), 3) << "the reader did not connect again after a hang-up";
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("was lost; trying again"), std::string::npos) << lines.front();
    EXPECT_EQ(location.Status(), LocationStatus::Stopped);
    EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
}

}  // namespace
}  // namespace golfview::platform
