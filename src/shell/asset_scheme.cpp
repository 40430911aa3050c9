/*
 * Answers WebKit requests for the packaged-page scheme from an AssetTable. Each request URI is
 * checked against the packaged origin, its path is resolved to a table entry, and the entry is
 * decompressed and returned with the MIME type of the entry's key. Any failure finishes the
 * request with a G_IO_ERROR_NOT_FOUND error that carries a message.
 */
#include "shell/asset_scheme.hpp"

#include <string>

#include "shell/page_origin.hpp"

namespace orvana::shell {

namespace {

void fail(WebKitURISchemeRequest* request, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  // The table is the user data given at registration.
  const auto& table = *static_cast<const AssetTable*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_packaged_page_uri(uri)) return fail(request, std::string("no such page: ") + uri);
  const PackedAsset* asset = resolve_asset(table, webkit_uri_scheme_request_get_path(request));
  if (!asset) return fail(request, std::string("the packaged interface has no entry page for ") + uri);
  std::string bytes;
  try {
    bytes = decompress_asset(*asset);
  } catch (const std::exception& error) {
    return fail(request, error.what());
  }
  const gsize size = bytes.size();
  // The decompressed bytes move to a heap string owned by the GBytes, and its free function
  // deletes the string once the last reference drops. The unrefs at the end therefore leave the
  // body alive while WebKit reads it.
  auto* holder = new std::string(std::move(bytes));
  GBytes* body = g_bytes_new_with_free_func(
      holder->data(), holder->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, holder);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  // Uses the resolved entry's key rather than the request path, so a client-side route that falls
  // back to "/index.html" is served as HTML.
  webkit_uri_scheme_response_set_content_type(response, std::string(content_type_for(asset->key)).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetTable& table) {
  // The const_cast only fits the gpointer parameter, since serve only reads the table. No destroy
  // function is given, so the table must outlive the context.
  webkit_web_context_register_uri_scheme(context, std::string(kPageScheme).c_str(), &serve,
                                         const_cast<AssetTable*>(&table), nullptr);
}

}  // namespace orvana::shell
