// Every action of the preview protocol: the frames each connection receives,
// the events the interface is sent and the diagnostic lines, over real sockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_fixture.hpp"

namespace orvana::testing {
namespace {

// The sentinel is an unknown action, and unknown actions are relayed to every connection including
// the sender. Frames of one connection are handled in order, so when the sentinel arrives,
// everything sent before it has been handled.
const std::string kSentinel = R"({"action":"sentinel"})";

// One protocol case. Each list is compared in full, so extra or missing frames or events fail the
// case.
struct ActionCase {
  std::string name;
  std::vector<std::string> setup;      // sent by the plugin before the frame under test
  std::string frame;                   // the frame under test, sent by the plugin
  std::vector<std::string> to_sender;  // what the plugin then receives
  std::vector<std::string> to_viewer;  // what another connection receives
  std::vector<std::pair<std::string, std::string>> events;  // name, payload as JSON text
  std::string diagnostic;              // expected on standard error ("" for nothing)
};

// Lets gtest print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const ActionCase& c) { return out << c.name; }

// The fractional width and the non-ASCII name check that numbers and UTF-8 text pass through the
// relay unchanged.
const std::string kArt = R"({"action":"upArt","guid":"a1","doc":"d1","name":"画板 1","w":375.5,"h":812})";
const std::string kDoc =
    R"({"action":"setDoc","guid":"d1","name":"Doc%20One","list":[{"guid":"a1","name":"A","w":375.5,"h":812}]})";
// kDoc's record as getDoc returns it: the "action" member is removed from the front and "upDoc" is
// appended last.
const std::string kUpDoc =
    R"({"guid":"d1","name":"Doc%20One","list":[{"guid":"a1","name":"A","w":375.5,"h":812}],"action":"upDoc"})";
const std::string kMerge =
    R"({"action":"pdfMerge","name":"Poster","expath":"/out","path":"/pages","list":[{"guid":"p1"}]})";

// In this table, upArt, setDoc, setPath (even when refused), pdfMerge and pluginHeart each emit
// pluginConnect true; getDoc, getPath, getFirstArt and unknown actions emit nothing. 1e2 comes
// back as 100.0, while the 20-digit integer keeps all its digits. A diagnostic ending in "\n" must
// be the whole of stderr, any other is only its expected start. The 2000-deep array case is
// expected to exceed the parser's nesting limit.
const ActionCase kCases[] = {
    {"UpArtIsRelayedToEveryoneAsWritten", {}, kArt, {kArt}, {kArt}, {{"pluginConnect", "true"}}, ""},
    {"UpArtKeepsMemberOrderAndNumbers",
     {},
     R"({"w":375.5,"h":1e2,"action":"upArt","big":12345678901234567890,"neg":-0.25})",
     {R"({"w":375.5,"h":100.0,"action":"upArt","big":12345678901234567890,"neg":-0.25})"},
     {R"({"w":375.5,"h":100.0,"action":"upArt","big":12345678901234567890,"neg":-0.25})"},
     {{"pluginConnect", "true"}},
     ""},
    {"SetDocStoresSilently", {}, kDoc, {}, {}, {{"pluginConnect", "true"}}, ""},
    {"GetDocAnswersTheSenderOnlyWithActionLast", {kDoc}, R"({"action":"getDoc","guid":"d1"})", {kUpDoc}, {}, {}, ""},
    {"SetDocReplacesTheRecord",
     {kDoc, R"({"action":"setDoc","guid":"d1","name":"v2","list":[]})"},
     R"({"action":"getDoc","guid":"d1"})",
     {R"({"guid":"d1","name":"v2","list":[],"action":"upDoc"})"},
     {},
     {},
     ""},
    {"GetDocForAnUnknownGuidSendsNothing", {kDoc}, R"({"action":"getDoc","guid":"zz"})", {}, {}, {}, ""},
    {"GetDocWithoutAStringGuidSendsNothing", {kDoc}, R"({"action":"getDoc","guid":1})", {}, {}, {}, ""},
    {"SetDocWithoutAStringGuidStoresNothing",
     {R"({"action":"setDoc","guid":7,"name":"x"})"},
     R"({"action":"getDoc","guid":"7"})",
     {},
     {},
     {},
     ""},
    {"GetPathBeforeSetPathBroadcastsAnEmptyFolder",
     {},
     R"({"action":"getPath"})",
     {R"({"action":"setPath","data":""})"},
     {R"({"action":"setPath","data":""})"},
     {},
     ""},
    {"GetPathBroadcastsTheFolder",
     {R"({"action":"setPath","data":"/Users/me/文件夹"})"},
     R"({"action":"getPath","extra":1})",
     {R"({"action":"setPath","data":"/Users/me/文件夹"})"},
     {R"({"action":"setPath","data":"/Users/me/文件夹"})"},
     {},
     ""},
    {"SetPathAnnouncesThePlugin", {}, R"({"action":"setPath","data":"/tmp"})", {}, {}, {{"pluginConnect", "true"}}, ""},
    {"SetPathWithANumberIsRefused",
     {},
     R"({"action":"setPath","data":5})",
     {},
     {},
     {{"pluginConnect", "true"}},
     "msg.data.data is not a string\n"},
    {"SetPathWithoutDataIsRefused",
     {},
     R"({"action":"setPath"})",
     {},
     {},
     {{"pluginConnect", "true"}},
     "No 'data' field found in msg.data\n"},
    {"PdfMergeForwardsTheRequestWithoutAction",
     {},
     kMerge,
     {},
     {},
     {{"pluginConnect", "true"},
      {"pdf_before_check", R"({"name":"Poster","expath":"/out","path":"/pages","list":[{"guid":"p1"}]})"}},
     ""},
    {"PluginHeartAnnouncesThePlugin", {}, R"({"action":"pluginHeart"})", {}, {}, {{"pluginConnect", "true"}}, ""},
    {"GetFirstArtBeforeAnyArtboardIsAnEmptyObject", {}, R"({"action":"getFirstArt"})", {"{}"}, {}, {}, ""},
    {"GetFirstArtAnswersTheLastArtboard", {kArt}, R"({"action":"getFirstArt"})", {kArt}, {}, {}, ""},
    {"UnknownActionsAreRelayedUnchanged",
     {},
     R"({"action":"close","why":"bye"})",
     {R"({"action":"close","why":"bye"})"},
     {R"({"action":"close","why":"bye"})"},
     {},
     ""},
    {"ActionsAreCaseSensitive", {}, R"({"action":"UPART","guid":"x"})", {R"({"action":"UPART","guid":"x"})"},
     {R"({"action":"UPART","guid":"x"})"}, {}, ""},
    {"ADuplicatedMemberKeepsItsLastValue",
     {},
     R"({"action":"note","k":1,"k":2})",
     {R"({"action":"note","k":2})"},
     {R"({"action":"note","k":2})"},
     {},
     ""},
    {"PlainWordsAreReportedAndDropped", {}, "hello there", {}, {}, {}, "解析文本消息错误"},
    {"ANumberBeyondDoubleRangeIsReportedAndDropped", {}, R"({"action":"upArt","w":7e777})", {}, {}, {},
     "解析文本消息错误"},
    {"ANonStringActionIsReportedAndDropped", {}, R"({"action":5})", {}, {}, {}, "解析文本消息结构体错误"},
    {"AJsonArrayIsIgnoredSilently", {}, "[1,2,3]", {}, {}, {}, ""},
    {"AJsonStringIsIgnoredSilently", {}, R"("upArt")", {}, {}, {}, ""},
    {"AnObjectWithoutActionIsIgnoredSilently", {}, R"({"guid":"a1"})", {}, {}, {}, ""},
    {"ExcessiveNestingIsReportedAndDropped",
     {},
     R"({"action":"x","deep":)" + std::string(2000, '[') + std::string(2000, ']') + "}",
     {},
     {},
     {},
     "解析文本消息错误"},
};

// Combines the per-test server with one ActionCase parameter.
class ActionTest : public ServerTest, public ::testing::WithParamInterface<ActionCase> {
 protected:
  // Frames up to the sentinel, which marks that everything sent before it has
  // been handled (frames of one connection are handled in order).
  static std::vector<std::string> until_sentinel(WsTestClient& client) {
    std::vector<std::string> frames;
    // next_text yields an empty optional when the connection closes or times out, which ends the
    // loop.
    while (auto text = client.next_text()) {
      if (*text == kSentinel) return frames;
      frames.push_back(*text);
    }
    // ADD_FAILURE records the failure without aborting, so the caller still compares the frames
    // that did arrive.
    ADD_FAILURE() << "the sentinel never arrived";
    return frames;
  }
};

TEST_P(ActionTest, ProducesItsFramesEventsAndDiagnostics) {
  const auto& c = GetParam();
  auto plugin = connect_and_greet();
  auto viewer = connect_and_greet();
  // Setup frames are flushed with a sentinel on both connections, and the events are cleared. Only
  // the frame under test's own effects are compared.
  for (const auto& frame : c.setup) plugin->send_text(frame);
  plugin->send_text(kSentinel);
  until_sentinel(*plugin);
  until_sentinel(*viewer);
  events_.clear();

  ::testing::internal::CaptureStderr();
  // The frame is followed by a sentinel, so each connection's output for this frame ends where the
  // sentinel appears.
  plugin->send_text(c.frame);
  plugin->send_text(kSentinel);
  const auto to_sender = until_sentinel(*plugin);
  const auto to_viewer = until_sentinel(*viewer);
  // Stops capturing only after both sentinels have arrived, so diagnostics written while handling
  // the frame are included.
  const auto diagnostics = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(to_sender, c.to_sender);
  EXPECT_EQ(to_viewer, c.to_viewer);
  std::vector<std::pair<std::string, std::string>> events;
  // Payloads are dumped to JSON text to match the table, e.g. true becomes "true".
  for (const auto& event : events_.events()) events.emplace_back(event.name, event.payload.dump());
  EXPECT_EQ(events, c.events);
  // An empty expectation requires silent stderr. A trailing newline requires an exact match.
  // Otherwise rfind at position 0 tests only that stderr starts with the text.
  if (c.diagnostic.empty())
    EXPECT_EQ(diagnostics, "");
  else if (c.diagnostic.back() == '\n')
    EXPECT_EQ(diagnostics, c.diagnostic);
  else
    EXPECT_EQ(diagnostics.rfind(c.diagnostic, 0), 0u) << diagnostics;
}

// Names each instance after its case, so names must stay letters only.
INSTANTIATE_TEST_SUITE_P(Actions, ActionTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvana::testing
