#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "event_emitter.hpp"
#include "outgoing_frame.hpp"

namespace orvana::server {

using SharedText = std::shared_ptr<const std::string>;

// The state every preview session shares: who is connected, the last artboard
// announcement, the documents' artboard lists and the folder holding the artboard
// pictures. Each item has its own lock. Whenever two are held they are taken in
// this order, never reversed:
//   last artboard -> connection set -> address table
//   image folder  -> connection set -> address table
//   connection set -> emission lock
// The connection set stays locked for a whole broadcast, so every receiver sees
// broadcasts in one common order. No lock is held while waiting for a peer.
class Hub {
 public:
  explicit Hub(EventEmitter& events);
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // Registers a session that finished its handshake and returns the first frame
  // it must send: the last artboard announcement, or "{}" before there was one.
  SharedText start_session(const std::string& connection_id, std::weak_ptr<Mailbox> mailbox);
  // Forgets a session whose connection has closed. When it was the last one the
  // interface is told that the plugin is gone.
  void end_session(const std::string& connection_id);

  // Queues the text to every registered session, the sender included.
  void broadcast(const SharedText& text);

  // Emits pluginConnect with the flag, serialised by the emission lock.
  void notify_plugin_connect(bool connected);
  // Emits pdf_before_check; not serialised with pluginConnect.
  void notify_pdf_before_check(const Json& request);

  // Stores an artboard announcement and broadcasts it, both under its lock, so
  // a session starting meanwhile gets it as first frame or relayed, never neither.
  void announce_artboard(SharedText frame_text);
  SharedText last_artboard() const;
  // Answers "getFirstArt": queued under the lock so that a concurrent
  // announcement reaches the asker after this answer, never before it.
  void send_last_artboard(Mailbox& to) const;

  // Stores the prepared "upDoc" answer of a document, replacing an earlier one.
  void store_document(const std::string& guid, SharedText up_doc_text);
  // The "upDoc" answer for the guid, or null when no document was stored under it.
  SharedText document(const std::string& guid) const;

  void set_image_folder(std::string folder);
  std::string image_folder() const;
  // Broadcasts {"action":"setPath","data":<folder>} while holding the folder.
  void broadcast_image_folder();

  std::size_t connection_count() const;

 private:
  void broadcast_locked(const SharedText& text);

  EventEmitter& events_;

  mutable std::mutex last_artboard_mutex_;
  SharedText last_artboard_;

  mutable std::mutex connections_mutex_;
  std::unordered_set<std::string> connections_;

  mutable std::mutex addresses_mutex_;
  std::unordered_map<std::string, std::weak_ptr<Mailbox>> addresses_;

  mutable std::mutex documents_mutex_;
  std::unordered_map<std::string, SharedText> documents_;

  mutable std::mutex image_folder_mutex_;
  std::string image_folder_;

  std::mutex emission_mutex_;
};

}  // namespace orvana::server
