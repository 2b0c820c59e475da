#include "tests/tools/qorfx-live/LiveOsc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qorfx::test {

OscSender::OscSender(int port)
    : port(port), address(lo_address_new("127.0.0.1", std::to_string(port).c_str())) {}

OscSender::~OscSender() {
    lo_address_free(address);
}

void OscSender::number(const std::string& path, float value) {
    lo_send(address, path.c_str(), "f", value);
}

void OscSender::text(const std::string& path, const std::string& value) {
    lo_send(address, path.c_str(), "s", value.c_str());
}

void OscSender::bare(const std::string& path) {
    lo_send(address, path.c_str(), "");
}

void OscSender::raw(const std::string& bytes) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    close(s);
}

int listeningPort(const LiveProcess& live) {
    EXPECT_TRUE(live.waitForOutput("listening for OSC on UDP port ")) << live.err();
    return static_cast<int>(numberAfter(live.out(), "listening for OSC on UDP port "));
}

} // namespace qorfx::test
