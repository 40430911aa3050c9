/*
 * Keeps the state that preview sessions share with the desktop interface. Sessions register a
 * connection id and a weak mailbox with start_session and leave with end_session. broadcast
 * delivers a frame to each registered connection through its mailbox. The hub also holds the
 * latest artboard frame, documents by guid and the image folder, each behind its own mutex.
 * Wherever connections_mutex_ and addresses_mutex_ are held together, connections_mutex_ is taken
 * first.
 */
#include "hub.hpp"

#include "diagnostics.hpp"

namespace orvana::server {

Hub::Hub(EventEmitter& events)
    : events_(events), last_artboard_(std::make_shared<const std::string>("{}")) {}

SharedText Hub::start_session(const std::string& connection_id, std::weak_ptr<Mailbox> mailbox) {
  {
    std::lock_guard lock(connections_mutex_);
    // The id is listed before its mailbox is stored, so a broadcast in between reports a missing
    // address for it.
    connections_.insert(connection_id);
  }
  {
    std::lock_guard lock(addresses_mutex_);
    addresses_[connection_id] = std::move(mailbox);
  }
  return last_artboard();
}

void Hub::end_session(const std::string& connection_id) {
  std::lock_guard connections_lock(connections_mutex_);
  connections_.erase(connection_id);
  // pluginConnect false is emitted only when the last connection leaves, while connections_mutex_
  // is still held.
  if (connections_.empty()) notify_plugin_connect(false);
  std::lock_guard addresses_lock(addresses_mutex_);
  addresses_.erase(connection_id);
}

void Hub::broadcast(const SharedText& text) {
  std::lock_guard lock(connections_mutex_);
  broadcast_locked(text);
}

// The caller must hold connections_mutex_. addresses_mutex_ is held only for the lookup, and
// delivery happens outside it.
void Hub::broadcast_locked(const SharedText& text) {
  for (const auto& id : connections_) {
    std::shared_ptr<Mailbox> mailbox;
    bool known;
    {
      std::lock_guard lock(addresses_mutex_);
      auto found = addresses_.find(id);
      known = found != addresses_.end();
      if (known) mailbox = found->second.lock();
    }
    if (mailbox)
      mailbox->deliver({text, false});
    else if (!known)
      report("Unable to find address for connection " + id);
    // A known address whose session is already gone drops the message quietly.
  }
}

void Hub::notify_plugin_connect(bool connected) {
  // Serializes emissions of pluginConnect from different threads.
  std::lock_guard lock(emission_mutex_);
  events_.emit("pluginConnect", Json(connected));
}

void Hub::notify_pdf_before_check(const Json& request) { events_.emit("pdf_before_check", request); }

void Hub::announce_artboard(SharedText frame_text) {
  std::lock_guard lock(last_artboard_mutex_);
  // The frame is stored and broadcast under the same lock, so concurrent announcements reach
  // sessions in the order they were stored.
  last_artboard_ = frame_text;
  broadcast(frame_text);
}

SharedText Hub::last_artboard() const {
  std::lock_guard lock(last_artboard_mutex_);
  return last_artboard_;
}

void Hub::send_last_artboard(Mailbox& to) const {
  std::lock_guard lock(last_artboard_mutex_);
  to.deliver({last_artboard_, false});
}

void Hub::store_document(const std::string& guid, SharedText up_doc_text) {
  std::lock_guard lock(documents_mutex_);
  documents_[guid] = std::move(up_doc_text);
}

SharedText Hub::document(const std::string& guid) const {
  std::lock_guard lock(documents_mutex_);
  auto found = documents_.find(guid);
  // Returns null for an unknown guid.
  return found == documents_.end() ? nullptr : found->second;
}

void Hub::set_image_folder(std::string folder) {
  std::lock_guard lock(image_folder_mutex_);
  image_folder_ = std::move(folder);
}

std::string Hub::image_folder() const {
  std::lock_guard lock(image_folder_mutex_);
  return image_folder_;
}

void Hub::broadcast_image_folder() {
  std::lock_guard lock(image_folder_mutex_);
  // The message has the form {"action":"setPath","data":<folder>} and is built while the folder
  // lock is held.
  Json message = Json::object();
  message["action"] = "setPath";
  message["data"] = image_folder_;
  broadcast(std::make_shared<const std::string>(message.dump()));
}

std::size_t Hub::connection_count() const {
  std::lock_guard lock(connections_mutex_);
  return connections_.size();
}

}  // namespace orvana::server
