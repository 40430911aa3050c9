#pragma once
#include <string_view>

namespace orvana::server {

// True when a WebSocket handshake carries the Origin of a web page (http or
// https) served by another host or port than the one the request was sent to,
// that is, a page of some other site trying to talk to the preview server from
// the user's browser. A missing Origin, or one that is not an http(s) origin
// (the companion plugin's), is never cross-site.
bool is_cross_site_origin(std::string_view origin, std::string_view host);

}  // namespace orvana::server
