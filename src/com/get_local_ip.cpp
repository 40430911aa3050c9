/*
 * Lists the machine's IPv4 addresses other than loopback. get_local_ip asks getifaddrs for the
 * interface list, ipv4_addresses turns each entry into dotted text, and the list is freed before
 * the texts are wrapped as a JSON array.
 */
#include "com/get_local_ip.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvana::com {

std::vector<std::string> ipv4_addresses(const ifaddrs* list) {
  std::vector<std::string> addresses;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    // `s_addr` is in network byte order, so the first byte in memory is the first octet, for
    // example 127 for 127.0.0.1.
    const auto* octets = reinterpret_cast<const unsigned char*>(&ipv4->sin_addr.s_addr);
    if (octets[0] == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
    addresses.emplace_back(text);
  }
  return addresses;
}

shell::Json get_local_ip() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    // errno is saved at once because building the message can change it.
    const int error = errno;
    throw std::runtime_error(std::string("Error retrieving local IP addresses: ") + std::strerror(error) +
                             " (os error " + std::to_string(error) + ")");
  }
  const auto addresses = ipv4_addresses(list);
  freeifaddrs(list);
  return shell::Json(addresses);
}

}  // namespace orvana::com
