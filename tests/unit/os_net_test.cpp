// Host names and TCP connections of the operating-system layer, against a loopback listener that
// the test starts itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "orvela/filesys.h"

namespace {

// A TCP listener on 127.0.0.1 with a port chosen by the system.
class Listener {
 public:
  // A constructor cannot use the fatal ASSERT macros, so failure shows only as port_ staying 0,
  // which a test can check through port(). sin_port is left 0, which makes bind pick a free port;
  // getsockname then writes that port into sa.
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
      return;
    port_ = ntohs(sa.sin_port);
  }
  ~Listener() { close_listener(); }
  // Resetting fd_ to -1 lets the destructor follow an explicit call without closing a number that
  // may by then belong to another descriptor.
  void close_listener() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Blocks until a connection is pending. The returned descriptor belongs to the caller; closing
  // the listener does not close it.
  int accept_one() { return accept(fd_, nullptr, nullptr); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(OsNet, ConnectSendReceiveClose) {
  Listener server;
  ASSERT_GT(server.port(), 0);
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    int s = -1;
    // The kernel completes the handshake through the listen backlog, so the connect can return
    // before accept_one is called and one thread can play both ends.
    ASSERT_EQ(file_tcpconnect(&s, (host + ":" + std::to_string(server.port())).c_str()), 0);
    ASSERT_GE(s, 0);
    int peer = server.accept_one();
    ASSERT_GE(peer, 0);

    EXPECT_EQ(file_tcpsend(s, "ping", 4, 0), 4);
    char buf[16] = {};
    // TCP keeps no message boundaries, so MSG_WAITALL waits for all 4 bytes. The rest of buf is
    // zero, which terminates the text for the comparison.
    ASSERT_EQ(recv(peer, buf, 4, MSG_WAITALL), 4);
    EXPECT_STREQ(buf, "ping");
    ASSERT_EQ(send(peer, "pong!", 5, 0), 5);
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(file_tcprecv(s, buf, 5, MSG_WAITALL), 5);
    EXPECT_STREQ(buf, "pong!");

    close(peer);
    EXPECT_EQ(file_tcprecv(s, buf, sizeof buf, 0), 0) << "the peer has closed";
    EXPECT_EQ(file_tcpclose(s), 0);
  }
}

TEST(OsNet, BadAddressesGetTheirResults) {
  struct Case {
    const char *text;
    int result;
  } cases[] = {
      {"localhost", 1},        // no port
      {"127.0.0.1:80x", 1},    // a port with letters
      {"127.0.0.1:", 1},       // an empty port
      {"127.0.0.1:-80", 1},
      {"127.0.0.1: 80", 1},
      {"", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // -7 is neither a valid descriptor nor the usual -1, so a write to s would show.
    int s = -7;
    EXPECT_EQ(file_tcpconnect(&s, c.text), c.result);
    EXPECT_EQ(s, -7) << "no socket is made for a bad address";
  }
  int s = -7;
  EXPECT_EQ(file_tcpconnect(nullptr, "127.0.0.1:80"), -1);
  EXPECT_EQ(file_tcpconnect(&s, nullptr), -1);
}

TEST(OsNet, RefusedConnectionStillStoresTheSocket) {
  // The inner scope destroys the listener but keeps its port number, so the connect below meets a
  // port where nothing listens any more.
  int port;
  {
    Listener gone;
    port = gone.port();
  }
  ASSERT_GT(port, 0);
  int s = -1;
  EXPECT_EQ(file_tcpconnect(&s, ("127.0.0.1:" + std::to_string(port)).c_str()), -1);
  ASSERT_GE(s, 0);
  EXPECT_EQ(file_tcpclose(s), 1) << "an unconnected socket cannot be shut down";
  close(s);
}

TEST(OsNet, SendingToAVanishedPeerFailsInsteadOfEndingTheProcess) {
  Listener server;
  int s = -1;
  ASSERT_EQ(file_tcpconnect(&s, ("127.0.0.1:" + std::to_string(server.port())).c_str()), 0);
  close(server.accept_one());
  long rc = 0;
  // Early sends can succeed because they only fill the local buffer before the peer's reset
  // arrives. The loop retries for up to 200 x 5 ms, about one second, until one fails.
  for (int i = 0; i < 200 && rc >= 0; ++i) {
    rc = file_tcpsend(s, "data", 4, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(rc, -1);
  if (file_tcpclose(s) != 0) close(s);  // a reset connection may refuse the shutdown
}

TEST(OsNet, HostLookup) {
  struct hostent h;
  for (const char *text : {"127.0.0.1", "127.0.0.1:8080", "localhost:1", "127.0.0.257"}) {
    SCOPED_TRACE(text);
    std::memset(&h, 0, sizeof h);
    ASSERT_EQ(file_gethost(text, &h), 0);
    EXPECT_EQ(h.h_addrtype, AF_INET);
    EXPECT_EQ(h.h_length, 4);
    ASSERT_NE(h.h_addr_list, nullptr);
    ASSERT_NE(h.h_addr_list[0], nullptr);
    in_addr addr;
    std::memcpy(&addr, h.h_addr_list[0], 4);
    EXPECT_STREQ(inet_ntoa(addr), "127.0.0.1");  // each number is taken modulo 256
    ASSERT_NE(h.h_name, nullptr);
  }
  EXPECT_EQ(file_gethost("no-such-host.invalid", &h), 1);
  EXPECT_EQ(file_gethost(nullptr, &h), 1);

  char name[256], expected[256];
  ASSERT_EQ(file_gethostname(name, sizeof name), 0);
  ASSERT_EQ(gethostname(expected, sizeof expected), 0);
  EXPECT_STREQ(name, expected);
  EXPECT_EQ(file_gethostname(name, 0), -1);
}

}  // namespace
