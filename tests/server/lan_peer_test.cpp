// A phone on the LAN, simulated by a network namespace joined to this one by a
// veth pair. Needs root; skipped elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <cstdlib>
#include <future>

#include "server_fixture.hpp"

namespace orvana::testing {
namespace {

using namespace std::chrono_literals;
namespace net = boost::asio;

// Runs a shell command with its output discarded. It returns true only when std::system returns
// zero, so a failing command and a missing `ip` tool both read as false.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class LanPeerTest : public ::testing::Test {
 protected:
  // Skips unless the effective uid is 0. Names come from the pid so that parallel test processes
  // pick different namespaces and subnets. For example, pid 123456 gives id "23456" and subnet
  // "10.251.206.". The host end takes .1 and the peer end takes .2, on a /30 that holds just those
  // two addresses.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making a network namespace needs root";
    const auto id = std::to_string(::getpid() % 100000);
    const auto subnet = "10.251." + std::to_string(::getpid() % 250) + ".";
    namespace_ = "orvana-lan-" + id;
    host_address_ = subnet + "1";
    const auto host_link = "orv" + id + "a", peer_link = "orv" + id + "b";
    // Removes a namespace left behind by an earlier run that had the same pid-derived name. A
    // failure here is expected and ignored.
    run("ip netns del " + namespace_);
    // The && chain stops at the first failing step. The peer end must be moved into the namespace
    // before it can be given an address there.
    const bool made = run("ip netns add " + namespace_) &&
                      run("ip link add " + host_link + " type veth peer name " + peer_link) &&
                      run("ip link set " + peer_link + " netns " + namespace_) &&
                      run("ip addr add " + host_address_ + "/30 dev " + host_link) &&
                      run("ip link set " + host_link + " up") &&
                      run("ip netns exec " + namespace_ + " ip addr add " + subnet + "2/30 dev " + peer_link) &&
                      run("ip netns exec " + namespace_ + " ip link set " + peer_link + " up");
    // Undoes whatever part of the setup succeeded, then skips the test.
    if (!made) {
      run("ip netns del " + namespace_);
      run("ip link del " + host_link);
      GTEST_SKIP() << "cannot make a network namespace here";
    }
    // gtest still runs TearDown after a skip in SetUp. This flag keeps TearDown from deleting a
    // namespace this test did not make.
    cleanup_ = true;
    server_ = std::make_unique<server::PreviewServer>(events_);
    // Binds to every interface, unlike the loopback-only ServerTest fixture, so the veth address
    // reaches the server. Port 0 lets the system pick a free port, which is read back below.
    server_->bind("0.0.0.0:0");
    server_->start();
    port_ = server_->local_endpoint().port();
  }
  void TearDown() override {
    // Stops the server before its clients' namespace goes away.
    server_.reset();
    if (cleanup_) run("ip netns del " + namespace_);  // takes the veth pair with it
  }

  // Connects from inside the namespace: the socket is made on a thread that
  // joined it, and stays in it afterwards.
  std::unique_ptr<WsTestClient> connect_from_lan() {
    net::io_context io;
    // launch::async runs the lambda on a fresh thread. setns changes only the calling thread, so
    // the test thread stays in the host namespace. The socket keeps the namespace it was created
    // in.
    auto socket = std::async(std::launch::async, [&] {
                    const int target = ::open(("/var/run/netns/" + namespace_).c_str(), O_RDONLY | O_CLOEXEC);
                    // A failure throws inside the task, and .get() rethrows it in the test.
                    if (target < 0 || ::unshare(CLONE_FS) != 0 || ::setns(target, CLONE_NEWNET) != 0)
                      throw std::runtime_error("cannot enter the network namespace");
                    ::close(target);
                    net::ip::tcp::socket s(io);
                    s.connect({net::ip::make_address(host_address_), port_});
                    return s;
                  }).get();
    // The Host value names the LAN address, as a browser on the phone would send it.
    const auto host = host_address_ + ":" + std::to_string(port_);
    return std::make_unique<WsTestClient>(std::move(socket), host);
  }

  RecordingEmitter events_;
  std::unique_ptr<server::PreviewServer> server_;
  unsigned short port_ = 0;
  std::string namespace_, host_address_;
  bool cleanup_ = false;
};

// Both connections get "{}" first because no artboard exists yet. The refused setPath and pdfMerge
// emit no events and each write a stderr line. The following getPath broadcasts an empty folder,
// which shows that setPath changed nothing.
TEST_F(LanPeerTest, APeerOnTheLanViewsButCannotChooseFiles) {
  auto plugin = std::make_unique<WsTestClient>("127.0.0.1", port_);
  ASSERT_EQ(plugin->next_text(), "{}");
  auto phone = connect_from_lan();
  ASSERT_EQ(phone->next_text(), "{}");

  ::testing::internal::CaptureStderr();
  phone->send_text(R"({"action":"setPath","data":"/etc"})");
  phone->send_text(R"({"action":"pdfMerge","name":"x","expath":"/tmp","path":"/etc","list":[]})");
  phone->send_text(R"({"action":"getPath"})");
  EXPECT_EQ(phone->next_text(), R"({"action":"setPath","data":""})");
  const auto diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(events_.events().empty()) << "a refused action announces nothing";
  EXPECT_NE(diagnostics.find("Ignored \"setPath\" from " + host_address_.substr(0, host_address_.size() - 1) + "2"),
            std::string::npos)
      << diagnostics;
  EXPECT_NE(diagnostics.find("Ignored \"pdfMerge\""), std::string::npos) << diagnostics;
  // The plugin receives the getPath broadcast too.
  EXPECT_EQ(plugin->next_text(), R"({"action":"setPath","data":""})");

  // Viewing works exactly as before.
  const std::string art = R"({"action":"upArt","guid":"a1","doc":"d1"})";
  plugin->send_text(art);
  EXPECT_EQ(phone->next_text(), art);
  phone->send_text(R"({"action":"getFirstArt"})");
  EXPECT_EQ(phone->next_text(), art);

  // The same actions from this machine are accepted.
  plugin->send_text(R"({"action":"setPath","data":"/pictures"})");
  plugin->send_text(R"({"action":"getPath"})");
  // The phone receives the broadcast of the folder that the plugin set.
  EXPECT_EQ(phone->next_text(), R"({"action":"setPath","data":"/pictures"})");
}

}  // namespace
}  // namespace orvana::testing
