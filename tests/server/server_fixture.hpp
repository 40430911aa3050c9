#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "recording_emitter.hpp"
#include "server/preview_server.hpp"
#include "ws_test_client.hpp"

namespace orvana::testing {

// A preview server of its own on a free loopback port, with a fresh hub.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<server::PreviewServer>(events_);
    server_->bind("127.0.0.1:0");
    server_->start();
    port_ = server_->local_endpoint().port();
  }
  void TearDown() override { server_.reset(); }

  std::unique_ptr<WsTestClient> connect(const std::string& path = "/", WsTestClient::Decorate decorate = {}) {
    return std::make_unique<WsTestClient>("127.0.0.1", port_, path, std::move(decorate));
  }
  // Connects and takes the first frame every connection receives.
  std::unique_ptr<WsTestClient> connect_and_greet(const std::string& path = "/") {
    auto client = connect(path);
    EXPECT_TRUE(client->next_text().has_value()) << "no first frame";
    return client;
  }

  RecordingEmitter events_;
  std::unique_ptr<server::PreviewServer> server_;
  unsigned short port_ = 0;
};

}  // namespace orvana::testing
