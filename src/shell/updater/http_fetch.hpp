#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvana::shell {

// Called for every chunk received: its length and the announced total length
// (0 when the server announced none).
using FetchProgress = std::function<void(std::uint64_t chunk_length, std::uint64_t content_length)>;

// GET over HTTP(S), following at most 5 redirects, failing on any status of
// 400 or above. Returns the body. Throws UpdateError naming the address and
// the reason.
std::string http_fetch(std::string_view url, const FetchProgress& progress = {});

}  // namespace orvana::shell
