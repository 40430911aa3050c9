/*
 * Downloads a whole HTTP(S) response body into memory with libcurl. http_fetch initialises libcurl
 * once per process and sets up an easy handle. The handle's write callback on_data appends each
 * chunk to a Transfer and reports the chunk to the optional progress callback. Any transfer
 * failure becomes an UpdateError.
 */
#include "shell/updater/http_fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "shell/updater/update_error.hpp"

namespace orvana::shell {

namespace {

// The handle is kept so that on_data can ask for the announced content length while data arrives.
struct Transfer {
  CURL* handle;
  std::string body;
  const FetchProgress* progress;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Returning a count other than length makes curl abort; here every chunk is taken whole.
  const std::size_t length = size * count;
  transfer.body.append(data, length);
  // Checks both that a pointer exists and that the std::function holds a target, so the default
  // empty progress is skipped.
  if (transfer.progress && *transfer.progress) {
    curl_off_t total = -1;
    curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    (*transfer.progress)(length, total > 0 ? static_cast<std::uint64_t>(total) : 0);
  }
  return length;
}

}  // namespace

std::string http_fetch(std::string_view url, const FetchProgress& progress) {
  static std::once_flag global_init;
  // call_once makes the global initialisation happen exactly once, even when the first downloads
  // start on several threads.
  std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const std::string address(url);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
  if (!handle) throw UpdateError("could not start a download of " + address);
  Transfer transfer{handle.get(), {}, &progress};
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle.get(), CURLOPT_URL, address.c_str());
  // Only http and https are allowed, for the first request and for every redirect target, so a
  // redirect cannot switch to another scheme.
  curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_MAXREDIRS, 5L);
  // A status of 400 or above fails the transfer instead of returning the error page as the body.
  curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its timeouts, which it needs when run on worker threads.
  curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // Give up on a stalled transfer (under 1 byte/s for a minute), not a slow one.
  curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(handle.get(), CURLOPT_USERAGENT, "Orvana-updater");
  curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &on_data);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &transfer);
  const CURLcode result = curl_easy_perform(handle.get());
  if (result != CURLE_OK)
    throw UpdateError("downloading " + address + " failed: " + (error_text[0] ? error_text : curl_easy_strerror(result)));
  return std::move(transfer.body);
}

}  // namespace orvana::shell
