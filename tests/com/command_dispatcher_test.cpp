/*
 * Tests CommandDispatcher through test::UiQueue and recording_responder. Unknown names and
 * malformed start_merged_pdf arguments must be rejected synchronously with exact texts and never
 * reach the export callback, and get_local_ip must resolve with an array of strings whatever its
 * arguments. Exports must run off the calling thread, one at a time in arrival order, settling
 * only when the UI queue runs; a throwing export rejects with its message while later ones still
 * run, and the callback gets the message object unchanged.
 */
#include "com/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "settle_queue.hpp"

namespace orvana::com {
namespace {

using shell::Json;
using test::Settlement;

struct RejectionCase {
  const char* name;
  Json args;
  std::string expected;
  // Lets gtest print a failing case as its name and arguments.
  friend void PrintTo(const RejectionCase& c, std::ostream* out) { *out << '"' << c.name << "\" " << c.args.dump(); }
};

class DispatcherRejections : public testing::TestWithParam<RejectionCase> {};

TEST_P(DispatcherRejections, RejectsWithTheExactText) {
  test::UiQueue ui;
  bool exported = false;
  // Records any call, so each rejection is shown to stop before the export.
  CommandDispatcher dispatcher(ui.poster(), [&](const Json&) {
    exported = true;
    return Json(nullptr);
  });
  std::optional<Settlement> settled;
  dispatcher.dispatch(GetParam().name, GetParam().args, test::recording_responder(settled));
  // Nothing runs the UI queue in this test, so the settlement has to happen inside dispatch.
  ASSERT_TRUE(settled.has_value()) << "the rejection is synchronous";
  EXPECT_FALSE(settled->resolved);
  EXPECT_EQ(settled->error, GetParam().expected);
  EXPECT_FALSE(exported);
}

// Names match exactly in case and spacing, and the trailing space shows as two spaces in the text;
// a missing key, array arguments and a wrongly cased key share one text, while a present msg of
// the wrong type names its JSON type.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatcherRejections,
    testing::Values(
        RejectionCase{"Get_Local_IP", Json::object(), "command Get_Local_IP not found"},
        RejectionCase{"START_MERGED_PDF", Json{{"msg", Json::object()}}, "command START_MERGED_PDF not found"},
        RejectionCase{"", Json::object(), "command  not found"},
        RejectionCase{"get_local_ip ", Json::object(), "command get_local_ip  not found"},
        RejectionCase{"start_merged_pdf", Json::object(),
                      "invalid args `msg` for command `start_merged_pdf`: command start_merged_pdf missing required "
                      "key msg"},
        RejectionCase{"start_merged_pdf", Json::array({Json::object()}),
                      "invalid args `msg` for command `start_merged_pdf`: command start_merged_pdf missing required "
                      "key msg"},
        RejectionCase{"start_merged_pdf", Json{{"Msg", Json::object()}},
                      "invalid args `msg` for command `start_merged_pdf`: command start_merged_pdf missing required "
                      "key msg"},
        RejectionCase{"start_merged_pdf", Json{{"msg", "export.pdf"}},
                      "invalid args `msg` for command `start_merged_pdf`: invalid type: string, expected a JSON object"},
        RejectionCase{"start_merged_pdf", Json{{"msg", nullptr}},
                      "invalid args `msg` for command `start_merged_pdf`: invalid type: null, expected a JSON object"},
        RejectionCase{"start_merged_pdf", Json{{"msg", Json::array()}},
                      "invalid args `msg` for command `start_merged_pdf`: invalid type: array, expected a JSON "
                      "object"}));

TEST(CommandDispatcher, GetLocalIpIgnoresItsArgumentsAndResolvesWithTexts) {
  test::UiQueue ui;
  CommandDispatcher dispatcher(ui.poster());
  // Null arguments are accepted too.
  for (const Json& args : {Json::object(), Json{{"anything", 1}}, Json(nullptr)}) {
    std::optional<Settlement> settled;
    dispatcher.dispatch("get_local_ip", args, test::recording_responder(settled));
    ASSERT_TRUE(settled.has_value());
    ASSERT_TRUE(settled->resolved) << settled->error;
    ASSERT_TRUE(settled->value.is_array());
    for (const auto& address : settled->value) EXPECT_TRUE(address.is_string());
  }
}

TEST(CommandDispatcher, ExportsRunOffTheCallingThreadOneAtATimeInArrivalOrder) {
  test::UiQueue ui;
  const auto caller = std::this_thread::get_id();
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> on_caller_thread{false};
  std::vector<std::string> order;  // written by the single export thread only
  CommandDispatcher dispatcher(ui.poster(), [&](const Json& msg) {
    // A second export entering before the first decrements would push this above 1.
    if (++running > 1) overlapped = true;
    if (std::this_thread::get_id() == caller) on_caller_thread = true;
    // Widens the window in which concurrent exports would overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    order.push_back(msg.at("name").get<std::string>());
    --running;
    // Thrown after the decrement, so the counter stays balanced.
    if (msg.at("name") == "broken") throw std::runtime_error("page 2 is not a PDF file");
    return Json(nullptr);
  });

  std::vector<std::optional<Settlement>> settled(4);
  const char* names[] = {"first", "second", "broken", "last"};
  for (int i = 0; i < 4; ++i)
    dispatcher.dispatch("start_merged_pdf", Json{{"msg", Json{{"name", names[i]}}}},
                        test::recording_responder(settled[i]));
  // Settlements are posted to the UiQueue, which nothing has run yet.
  for (const auto& slot : settled) EXPECT_FALSE(slot.has_value()) << "settled only on the UI thread";

  ASSERT_TRUE(ui.run_until([&] {
    return std::all_of(settled.begin(), settled.end(), [](const auto& slot) { return slot.has_value(); });
  }));
  // "last" still runs after "broken" fails.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "broken", "last"}));
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(on_caller_thread);
  EXPECT_TRUE(settled[0]->resolved);
  EXPECT_TRUE(settled[0]->value.is_null());
  EXPECT_FALSE(settled[2]->resolved);
  EXPECT_EQ(settled[2]->error, "page 2 is not a PDF file");
  EXPECT_TRUE(settled[3]->resolved);
}

TEST(CommandDispatcher, ExportReceivesTheMessageUnchanged) {
  test::UiQueue ui;
  Json received;
  CommandDispatcher dispatcher(ui.poster(), [&](const Json& msg) {
    received = msg;
    return Json(nullptr);
  });
  // Non-ASCII text and an extra key, so a dropped field or re-encoding would show in the
  // comparison.
  const Json msg = Json::parse(R"({"name":"设计稿","expath":"/tmp/out","path":"/tmp/pages","list":["b","a"],"extra":1})");
  std::optional<Settlement> settled;
  dispatcher.dispatch("start_merged_pdf", Json{{"msg", msg}}, test::recording_responder(settled));
  ASSERT_TRUE(ui.run_until([&] { return settled.has_value(); }));
  // Compared as serialized text.
  EXPECT_EQ(received.dump(), msg.dump());
}

}  // namespace
}  // namespace orvana::com
