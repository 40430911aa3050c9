// Artboard pictures at "/img/", over real sockets against a real folder.
#include "server/image_endpoint.hpp"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "raw_http.hpp"
#include "server_fixture.hpp"

namespace orvana::testing {
namespace {

namespace fs = std::filesystem;

// Writes in binary mode so the NUL and high bytes in the fixtures reach the file unchanged. Write
// errors are not checked.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class ImageTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The process id and test name make the folder unique per run and per test. remove_all clears
    // anything left over from an earlier run.
    root_ = fs::temp_directory_path() / ("orvana-img-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // A folder named x.png, so the id "x" resolves to a folder and must answer 500 "Is a
    // directory".
    fs::create_directories(root_ / "pictures" / "x.png");  // a folder named like a picture
    write_file(root_ / "pictures" / "a1b2.png", kPng);
    write_file(root_ / "pictures" / "cover.png", "cover bytes");
    write_file(root_ / "pictures" / "my art.png", "spaced");
    // JPEG bytes stored under a .png name are still served as image/png, so the content type does
    // not come from the file's bytes.
    write_file(root_ / "pictures" / "photo.png", "\xFF\xD8\xFF\xE0 a JPEG really");
    // This file lies one level above the announced pictures folder. The traversal cases below aim
    // at it.
    write_file(root_ / "secret.png", "must never be served");
  }
  void TearDown() override {
    ServerTest::TearDown();
    fs::remove_all(root_);
  }
  // Waiting for the reply to getPath ensures the server has handled setPath before any HTTP
  // request is sent.
  void announce_folder(const std::string& folder) {
    auto plugin = connect_and_greet();
    plugin->send_text(Json{{"action", "setPath"}, {"data", folder}}.dump());
    plugin->send_text(R"({"action":"getPath"})");
    plugin->next_text();  // the getPath broadcast: the folder is set
  }

  // The 300 zero bytes after the 8-byte signature catch a body that was cut short at its first
  // zero byte.
  const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\0') + "end";
  fs::path root_;
};

TEST_F(ImageTest, AnswersByTheRules) {
  announce_folder((root_ / "pictures").string());
  // The time parameter is ignored, and parameter order does not matter. Percent-escapes and "+"
  // are decoded before lookup, so %31 gives "1" and "+" gives a space. Any extension on the id is
  // replaced by .png. A repeated id is a 400. A missing file answers 404 and a folder answers 500,
  // both with the system's error text. Empty, dot, dot-dot, slashes and backslashes (plain or
  // escaped), absolute paths and NUL all answer 404 "File not found".
  const struct {
    std::string target;
    int status;
    std::string content_type;
    std::string body;  // exact body, or the start of it when it ends in "..."
  } cases[] = {
      {"/img/?id=a1b2&time=1700000000000", 200, "image/png", kPng},
      {"/img/?time=5&id=a1b2", 200, "image/png", kPng},
      {"/img/?id=a%31b2", 200, "image/png", kPng},
      {"/img/?id=cover.jpg", 200, "image/png", "cover bytes"},
      {"/img/?id=my+art", 200, "image/png", "spaced"},
      {"/img/?id=photo", 200, "image/png", "\xFF\xD8\xFF\xE0 a JPEG really"},
      {"/img/", 400, "text/plain; charset=utf-8", "Bad query: missing parameter `id`"},
      {"/img/?time=1", 400, "text/plain; charset=utf-8", "Bad query: missing parameter `id`"},
      {"/img/?id=a1b2&id=a1b2", 400, "text/plain; charset=utf-8", "Bad query: parameter `id` given more than once"},
      {"/img/?id=missing", 404, "text/plain; charset=utf-8", "No such file or directory"},
      {"/img/?id=x", 500, "text/plain; charset=utf-8", "Is a directory"},
      // Anything that could leave the folder names no file at all.
      {"/img/?id=", 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=.", 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=..", 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=../secret", 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=..%2Fsecret", 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=%2E%2E%2Fsecret", 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=..%5Csecret", 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=" + fs::path(root_ / "secret").string(), 404, "text/plain; charset=utf-8", "File not found"},
      {"/img/?id=a1b2%00", 404, "text/plain; charset=utf-8", "File not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto response = http_get(port_, c.target);
    EXPECT_EQ(response.status, c.status);
    // A response without a content-type header is compared as an empty string.
    EXPECT_EQ(response.headers.count("content-type") ? response.headers.at("content-type") : "", c.content_type);
    EXPECT_EQ(response.body, c.body);
    // No response may carry caching headers, so a client fetches the picture again after it is
    // redrawn.
    for (const char* caching : {"cache-control", "etag", "last-modified", "expires"})
      EXPECT_FALSE(response.has_header(caching)) << caching;
  }
}

TEST_F(ImageTest, AFolderWithATrailingSlashNamesTheSameFile) {
  announce_folder((root_ / "pictures").string() + "/");
  EXPECT_EQ(http_get(port_, "/img/?id=a1b2").body, kPng);
}

TEST_F(ImageTest, ServesWhatTheFileHoldsNow) {
  announce_folder((root_ / "pictures").string());
  // A POST is answered like a GET.
  EXPECT_EQ(http_get(port_, "/img/?id=cover", "", "POST").body, "cover bytes");
  write_file(root_ / "pictures" / "cover.png", "redrawn");
  // The rewritten bytes must come back at once, so nothing is served from a copy made on an
  // earlier request.
  EXPECT_EQ(http_get(port_, "/img/?id=cover").body, "redrawn");
  fs::remove(root_ / "pictures" / "cover.png");
  EXPECT_EQ(http_get(port_, "/img/?id=cover").status, 404);
}

TEST_F(ImageTest, SendsLargePicturesWholeAndAnswersHeadWithTheLength) {
  // 8 MiB plus 7 bytes, so the size is not a round number of buffers. The pattern i*31 % 251 only
  // repeats every 251 bytes, so a chunk sent twice or out of place changes the body. For example,
  // byte 9 holds 279 % 251 = 28.
  std::string big(8 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  write_file(root_ / "pictures" / "big.png", big);
  announce_folder((root_ / "pictures").string());
  const auto response = http_get(port_, "/img/?id=big");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers.at("content-type"), "image/png");
  // Compares with == inside EXPECT_TRUE so that a failure prints only the size, not 8 MiB of
  // bytes.
  EXPECT_TRUE(response.body == big) << "got " << response.body.size() << " bytes";
  // HEAD must report the full length in content-length but send no body.
  const auto head = http_get(port_, "/img/?id=big", "", "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.headers.at("content-length"), std::to_string(big.size()));
  EXPECT_TRUE(head.body.empty());
}

TEST_F(ImageTest, ServesSeveralPicturesOnOneConnection) {
  announce_folder((root_ / "pictures").string());
  // Three pipelined requests go out in one write, and only the last one asks to close. The answers
  // must all arrive on this one connection, in request order.
  const auto received = raw_exchange_until_close(
      port_, "GET /img/?id=cover HTTP/1.1\r\nHost: x\r\n\r\nGET /img/?id=a1b2 HTTP/1.1\r\nHost: x\r\n\r\n"
             "GET /img/?id=my+art HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto cover = received.find("\r\n\r\ncover bytes");
  const auto png = received.find(kPng);
  const auto spaced = received.find("\r\n\r\nspaced");
  EXPECT_NE(cover, std::string::npos);
  EXPECT_NE(png, std::string::npos);
  EXPECT_NE(spaced, std::string::npos);
  EXPECT_LT(cover, png);
  EXPECT_LT(png, spaced);
}

TEST_F(ImageTest, AnswersHttp10AndClosingRequestsWhole) {
  announce_folder((root_ / "pictures").string());
  for (const std::string request : {"GET /img/?id=cover HTTP/1.0\r\n\r\n",
                                    "GET /img/?id=cover HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"}) {
    const auto received = raw_exchange_until_close(port_, request);
    // The status line echoes the request's HTTP version. 15 characters is the length of "HTTP/1.x
    // 200 OK".
    EXPECT_EQ(received.substr(0, 15), request.find("1.0") != std::string::npos ? "HTTP/1.0 200 OK" : "HTTP/1.1 200 OK");
    // 11 is the length of "cover bytes".
    EXPECT_NE(received.find("Content-Length: 11\r\n"), std::string::npos) << received;
    EXPECT_EQ(received.substr(received.size() - 15), "\r\n\r\ncover bytes") << received;
  }
}

TEST_F(ImageTest, LooksNowhereBeforeAFolderIsAnnounced) {
  const auto previous = fs::current_path();
  // The working directory is restored before the checks below. A 404 here shows the lookup does
  // not fall back to the current directory when no folder has been set.
  fs::current_path(root_ / "pictures");  // a1b2.png is right here
  const auto response = http_get(port_, "/img/?id=a1b2");
  fs::current_path(previous);
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "File not found");
}

// The server runs as root on CI, which reads anything; the file is read here
// from a thread whose file-system identity is an ordinary user's.
TEST_F(ImageTest, AnUnreadableFileIsForbidden) {
  const auto path = root_ / "pictures" / "locked.png";
  write_file(path, "locked");
  fs::permissions(path, fs::perms::none);
  // The file-system identity is changed on a separate thread, so the test thread keeps its own.
  // The request is answered by calling answer_image_request directly, not through the server.
  const auto answer = std::async(std::launch::async, [&] {
                        ::setfsuid(65534);
                        ::setfsgid(65534);
                        return server::answer_image_request("id=locked", (root_ / "pictures").string());
                      }).get();
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(answer.body, "Permission denied");
}

// image_file_path joins folder and id and swaps only the id's last extension for .png. So "a.b.c"
// becomes "a.b.png" and "trailing." becomes "trailing.png". A leading-dot name like ".hidden"
// gains ".png" whole. A dot in the folder is left alone, and a relative folder stays relative.
TEST(ImageFilePath, JoinsAndSetsTheExtension) {
  const struct {
    const char* folder;
    const char* id;
    const char* path;
  } cases[] = {
      {"/p", "a1b2", "/p/a1b2.png"},          {"/p/", "a1b2", "/p/a1b2.png"},
      {"/p", "cover.jpg", "/p/cover.png"},    {"/p", "a.b.c", "/p/a.b.png"},
      {"/p", ".hidden", "/p/.hidden.png"},    {"/p.d", "name", "/p.d/name.png"},
      {"/p", "trailing.", "/p/trailing.png"}, {"rel", "x.png", "rel/x.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::image_file_path(c.folder, c.id), c.path) << c.folder << " " << c.id;
}

}  // namespace
}  // namespace orvana::testing
