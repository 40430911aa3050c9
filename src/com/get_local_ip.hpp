#pragma once
#include <ifaddrs.h>

#include <string>
#include <vector>

#include "shell/responder.hpp"

namespace orvana::com {

// The IPv4 addresses of an interface-address list, in list order, skipping
// loopback addresses (first octet 127), entries without an address and other
// families. No other filtering: down interfaces, link-local addresses and
// duplicates all stay.
std::vector<std::string> ipv4_addresses(const ifaddrs* list);

// The machine's addresses as a JSON array of texts. Throws std::runtime_error
// "Error retrieving local IP addresses: <reason> (os error N)" when the system
// cannot list them.
shell::Json get_local_ip();

}  // namespace orvana::com
