/*
 * Tests ipv4_addresses against hand-built interface lists and get_local_ip against what the ip
 * tool lists. FakeAddresses owns every node and address through unique_ptr vectors and links each
 * new node onto the previous one's ifa_next. A list is therefore valid only while its
 * FakeAddresses lives. The system test parses `ip -4 -o addr` output and expects the same
 * addresses in the same order.
 */
#include "com/get_local_ip.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

namespace orvana::com {
namespace {

// A hand-made interface-address list, in the order given.
class FakeAddresses {
 public:
  FakeAddresses& ipv4(const char* text) {
    // sockaddr_storage is large and aligned enough to be viewed as either address type.
    auto& address = reinterpret_cast<sockaddr_in&>(add(AF_INET));
    inet_pton(AF_INET, text, &address.sin_addr);
    return *this;
  }
  FakeAddresses& ipv6(const char* text) {
    auto& address = reinterpret_cast<sockaddr_in6&>(add(AF_INET6));
    inet_pton(AF_INET6, text, &address.sin6_addr);
    return *this;
  }
  FakeAddresses& packet() {
    add(AF_PACKET);
    return *this;
  }
  // A node whose ifa_addr is null, which must be skipped.
  FakeAddresses& no_address() {
    link(nullptr);
    return *this;
  }
  // An empty builder gives nullptr, like an empty system list.
  const ifaddrs* list() const { return nodes_.empty() ? nullptr : nodes_.front().get(); }

 private:
  sockaddr_storage& add(sa_family_t family) {
    // make_unique value-initializes, so all fields but the family start at zero.
    auto& storage = *addresses_.emplace_back(std::make_unique<sockaddr_storage>());
    storage.ss_family = family;
    link(reinterpret_cast<sockaddr*>(&storage));
    return storage;
  }
  void link(sockaddr* address) {
    // Value-initialized, so the newest node's ifa_next stays null and ends the chain.
    auto node = std::make_unique<ifaddrs>();
    node->ifa_addr = address;
    if (!nodes_.empty()) nodes_.back()->ifa_next = node.get();
    nodes_.push_back(std::move(node));
  }
  std::vector<std::unique_ptr<ifaddrs>> nodes_;
  std::vector<std::unique_ptr<sockaddr_storage>> addresses_;
};

TEST(Ipv4Addresses, KeepsNonLoopbackIpv4InListOrderWithDuplicates) {
  FakeAddresses list;
  list.ipv4("127.0.0.1")
      .packet()
      .ipv4("192.168.1.20")
      .ipv6("fe80::1")
      .no_address()
      .ipv4("169.254.3.4")
      .ipv4("10.0.0.7")
      .ipv4("127.8.9.10")
      .ipv4("192.168.1.20")
      .ipv4("128.0.0.1");
  EXPECT_EQ(ipv4_addresses(list.list()),
            (std::vector<std::string>{"192.168.1.20", "169.254.3.4", "10.0.0.7", "192.168.1.20", "128.0.0.1"}));
}

TEST(Ipv4Addresses, OnlyLoopbackOrNothingGivesAnEmptyList) {
  FakeAddresses loopback_only;
  loopback_only.ipv4("127.0.0.1").ipv6("::1");
  EXPECT_TRUE(ipv4_addresses(loopback_only.list()).empty());
  EXPECT_TRUE(ipv4_addresses(nullptr).empty());
}

// What `ip -4 -o addr` lists, loopback addresses left out, in its order.
std::vector<std::string> addresses_from_ip_tool() {
  // pclose closes the pipe on every return path.
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen("ip -4 -o addr 2>/dev/null", "r"), &pclose);
  std::vector<std::string> addresses;
  if (!pipe) return addresses;
  std::array<char, 512> line{};
  while (fgets(line.data(), line.size(), pipe.get())) {
    std::istringstream words(line.data());
    std::string word;
    // Skips words up to "inet"; the next one is "address/prefix".
    while (words >> word && word != "inet") {
    }
    // Lines without an inet entry are ignored.
    if (!(words >> word)) continue;
    const std::string address = word.substr(0, word.find('/'));
    if (!address.starts_with("127.")) addresses.push_back(address);
  }
  return addresses;
}

TEST(GetLocalIp, MatchesTheSystemsOwnListing) {
  // Without the tool there is nothing to compare with.
  if (system("command -v ip >/dev/null 2>&1") != 0) GTEST_SKIP() << "the ip tool (iproute2) is not installed";
  const auto expected = addresses_from_ip_tool();
  const auto result = get_local_ip();
  ASSERT_TRUE(result.is_array());
  std::vector<std::string> actual;
  for (const auto& address : result) actual.push_back(address.get<std::string>());
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace orvana::com
