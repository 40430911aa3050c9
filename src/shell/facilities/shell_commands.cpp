#include "shell/facilities/shell_commands.hpp"

#include <gio/gio.h>
#include <gio/gunixoutputstream.h>
#include <glib-unix.h>

#include <csignal>
#include <deque>
#include <memory>
#include <vector>

namespace orvana::shell {

namespace {

// Lets unique_ptr and shared_ptr release GObjects with g_object_unref instead of delete.
struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using SubprocessPtr = std::unique_ptr<GSubprocess, GObjectDeleter>;

struct PendingWrite {
  std::string data;
  Responder responder;
};

// A child started by "spawn". Writes to its input go out one at a time, in the
// order they were asked for: a stream takes one operation at a time, and a
// child that stops reading must not hold up the UI thread.
struct RunningChild {
  std::shared_ptr<GSubprocess> process;
  std::deque<PendingWrite> writes;
};

// Running children, by process id.
struct Children {
  std::map<int, std::shared_ptr<RunningChild>> running;
};

void write_next(const std::shared_ptr<RunningChild>& child);

void on_written(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the shared_ptr copy made in write_next, which kept the child alive while the write
  // was in flight.
  std::unique_ptr<std::shared_ptr<RunningChild>> owner(static_cast<std::shared_ptr<RunningChild>*>(data));
  auto child = *owner;
  GError* error = nullptr;
  const bool written = g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &error);
  // The finished write is always the front of the queue, because only the front entry is ever
  // being written.
  PendingWrite done = std::move(child->writes.front());
  child->writes.pop_front();
  if (written) {
    done.responder.resolve(nullptr);
  } else {
    done.responder.reject(std::string("cannot write to the command: ") + error->message);
    g_error_free(error);
  }
  // The next queued write starts only after this one finishes, so the stream never has two
  // operations at once.
  if (!child->writes.empty()) write_next(child);
}

void write_next(const std::shared_ptr<RunningChild>& child) {
  // The bytes stay in the queue's front entry until on_written pops it, so they outlive the
  // asynchronous write.
  const std::string& data = child->writes.front().data;
  g_output_stream_write_all_async(g_subprocess_get_stdin_pipe(child->process.get()), data.data(), data.size(),
                                  G_PRIORITY_DEFAULT, nullptr, &on_written, new std::shared_ptr<RunningChild>(child));
}

std::vector<std::string> args_list(const Json& args) {
  std::vector<std::string> list;
  const auto it = args.find("args");
  // A missing or null args list runs the program with no arguments.
  if (it == args.end() || it->is_null()) return list;
  if (!it->is_array()) throw FacilityError("argument \"args\" must be a list of texts");
  for (const auto& arg : *it) {
    if (!arg.is_string()) throw FacilityError("argument \"args\" must be a list of texts");
    list.push_back(arg.get<std::string>());
  }
  return list;
}

std::string valid_text(const char* data, gsize length) {
  // Invalid UTF-8 sequences are replaced so the text can be put into JSON.
  char* valid = g_utf8_make_valid(data, static_cast<gssize>(length));
  std::string text(valid);
  g_free(valid);
  return text;
}

// Output as its lines joined by line feeds, without a final line break.
std::string output_text(GBytes* bytes) {
  if (!bytes) return {};
  gsize length = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &length));
  std::string text = valid_text(data, length);
  std::string joined;
  std::size_t start = 0;
  // Splits at line feeds and drops one carriage return per line: "a\r\nb\n" gives "a\nb". A final
  // line feed adds no empty line, because the loop stops once start passes the end.
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The start > 0 test keeps leading empty lines: for "\nx", joined is still empty when x is
    // added, yet the result is "\nx".
    if (!joined.empty() || start > 0) joined += '\n';
    joined += line;
    start = end + 1;
  }
  return joined;
}

SubprocessPtr start(const std::string& program, const std::vector<std::string>& args, GSubprocessFlags flags) {
  // argv[0] is the configured program itself, and g_subprocess_newv needs the list to end with a
  // null pointer.
  std::vector<const char*> argv{program.c_str()};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(argv.data(), flags, &error);
  if (!process) {
    std::string text = std::string("cannot run ") + program + ": " + error->message;
    g_error_free(error);
    throw FacilityError(text);
  }
  return SubprocessPtr(process);
}

Json exit_record(GSubprocess* process) {
  Json record = Json::object();
  // When the child exited normally only code is set, and when it was killed by a signal only
  // signal is set; otherwise both are null.
  if (g_subprocess_get_if_exited(process)) {
    record["code"] = g_subprocess_get_exit_status(process);
    record["signal"] = nullptr;
  } else {
    record["code"] = nullptr;
    record["signal"] = g_subprocess_get_if_signaled(process) ? Json(g_subprocess_get_term_sig(process)) : Json(nullptr);
  }
  return record;
}

const std::string& program_for(const FacilitySettings& settings, const Json& args) {
  const std::string name = text_arg(args, "program");
  const auto it = settings.shell_programs.find(name);
  // The page names an entry in settings.shell_programs and never supplies a program path itself,
  // only its arguments.
  if (it == settings.shell_programs.end()) throw FacilityError("shell command \"" + name + "\" is not allowed");
  return it->second;
}

struct ExecuteCall {
  SubprocessPtr process;
  Responder responder;
};

void on_communicated(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership of the heap call created by execute, so the process reference and the
  // responder are freed on every path.
  std::unique_ptr<ExecuteCall> call(static_cast<ExecuteCall*>(data));
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  GError* error = nullptr;
  // communicate finishes only after both outputs are fully read and the child has ended, so the
  // exit status is already available below.
  if (!g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &out, &err, &error)) {
    call->responder.reject(std::string("running the command failed: ") + error->message);
    g_error_free(error);
    return;
  }
  Json record = exit_record(call->process.get());
  record["stdout"] = output_text(out);
  record["stderr"] = output_text(err);
  if (out) g_bytes_unref(out);
  if (err) g_bytes_unref(err);
  call->responder.resolve(std::move(record));
}

// Streams one output of a spawned child to the page, line by line.
struct LineReader {
  // Holds a process reference so the child object stays alive until both readers have finished.
  std::shared_ptr<GSubprocess> process;
  GDataInputStream* stream;
  std::string event;
  int pid;
  EventSink events;
  std::function<void()> on_end;
};

void read_next_line(LineReader* reader);

void on_line(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reader = static_cast<LineReader*>(data);
  gsize length = 0;
  char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
  // A null line means end of stream or a read error; either way the reader frees itself and counts
  // its stream as ended.
  if (!line) {
    // on_end is moved out first because the reader that owns it is deleted before on_end is
    // called.
    auto on_end = std::move(reader->on_end);
    g_object_unref(reader->stream);
    delete reader;
    if (on_end) on_end();
    return;
  }
  std::string text = valid_text(line, length);
  g_free(line);
  if (text.ends_with('\r')) text.pop_back();
  reader->events(reader->event, Json{{"pid", reader->pid}, {"line", text}});
  // The next line is requested only after this line's event is sent, which keeps lines in order.
  read_next_line(reader);
}

void read_next_line(LineReader* reader) {
  g_data_input_stream_read_line_async(reader->stream, G_PRIORITY_DEFAULT, nullptr, &on_line, reader);
}

std::shared_ptr<RunningChild> running_child(const Children& children, const Json& args) {
  const auto pid = args.find("pid");
  // The pid must be an integer; a pid whose child has already closed, or was never spawned,
  // rejects.
  if (pid == args.end() || !pid->is_number_integer()) throw FacilityError("argument \"pid\" must be a number");
  const auto it = children.running.find(pid->get<int>());
  if (it == children.running.end()) throw FacilityError("no running command has the id " + pid->dump());
  return it->second;
}

}  // namespace

void grant_shell_operations(FacilityTable& table, const FacilitySettings& settings, const EventSink& events) {
  // The children table is shared by the spawn, write and kill handlers and by each child's exit
  // callback, and lives as long as any of them.
  auto children = std::make_shared<Children>();

  table.grant("shell", "execute", [&settings](const Json& args, const Responder& responder) {
    try {
      auto process = start(program_for(settings, args), args_list(args),
                           static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
      // Ownership of this call passes to on_communicated, which frees it.
      auto* call = new ExecuteCall{std::move(process), responder};
      // No cancellable is passed, so the call settles only when the child has ended and both
      // outputs are read.
      g_subprocess_communicate_async(call->process.get(), nullptr, nullptr, &on_communicated, call);
    } catch (const FacilityError& error) {
      responder.reject(error.what());
    }
  });

  table.grant("shell", "spawn", [&settings, events, children](const Json& args, const Responder& responder) {
    try {
      auto owned = start(program_for(settings, args), args_list(args),
                         static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                       G_SUBPROCESS_FLAGS_STDERR_PIPE));
      // Shared ownership lets the readers, the exit callback and the children table each hold the
      // process.
      std::shared_ptr<GSubprocess> process(owned.release(), GObjectDeleter{});
      // Without this a write larger than the pipe's free space would block the
      // UI thread inside write() even though the stream polled writable.
      const int input = g_unix_output_stream_get_fd(G_UNIX_OUTPUT_STREAM(g_subprocess_get_stdin_pipe(process.get())));
      GError* nonblocking_error = nullptr;
      if (!g_unix_set_fd_nonblocking(input, TRUE, &nonblocking_error)) {
        std::string text = std::string("cannot prepare the command's input: ") + nonblocking_error->message;
        g_error_free(nonblocking_error);
        g_subprocess_force_exit(process.get());
        throw FacilityError(text);
      }
      // The pid is parsed from the subprocess identifier and becomes the key in the children table
      // and in every event for this child.
      const int pid = std::stoi(g_subprocess_get_identifier(process.get()));
      children->running[pid] = std::make_shared<RunningChild>(RunningChild{process, {}});
      // Report the exit once both outputs have been read to their end.
      auto open_streams = std::make_shared<int>(2);
      auto on_end = [process, pid, events, children, open_streams] {
        if (--*open_streams > 0) return;
        g_subprocess_wait_async(
            process.get(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              // Takes ownership of the heap report function created below.
              std::unique_ptr<std::function<void(Json)>> report(static_cast<std::function<void(Json)>*>(data));
              g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr);
              (*report)(exit_record(G_SUBPROCESS(source)));
            },
            new std::function<void(Json)>([pid, events, children](Json record) {
              // The pid is erased before the close event is sent, so a write or kill that arrives
              // after the event rejects as unknown.
              children->running.erase(pid);
              record["pid"] = pid;
              events("shell://close", record);
            }));
      };
      // Each output gets its own reader, which wraps its pipe in a data input stream and unrefs
      // that stream when it is done.
      for (auto [stream, event] : {std::pair{g_subprocess_get_stdout_pipe(process.get()), "shell://stdout"},
                                   std::pair{g_subprocess_get_stderr_pipe(process.get()), "shell://stderr"}}) {
        read_next_line(new LineReader{process, g_data_input_stream_new(stream), event, pid, events, on_end});
      }
      // Resolves with the pid straight away; output and the exit follow later as events tagged
      // with it.
      responder.resolve(Json{{"pid", pid}});
    } catch (const std::exception& error) {
      responder.reject(error.what());
    }
  });

  // Settles once the data is in the child's input; a child that exits first
  // turns the write into a rejection.
  table.grant("shell", "write", [children](const Json& args, const Responder& responder) {
    try {
      const auto child = running_child(*children, args);
      // Queued writes go out in the order the page asked for them.
      child->writes.push_back({text_arg(args, "data"), responder});
      // A queue of exactly one means no write is in flight, so this one starts now; otherwise
      // on_written starts it once the writes before it finish.
      if (child->writes.size() == 1) write_next(child);
    } catch (const FacilityError& error) {
      responder.reject(error.what());
    }
  });

  table.grant_sync("shell", "kill", [children](const Json& args) -> Json {
    // The child is forced to exit, and the close event follows once its readers see both outputs
    // end.
    g_subprocess_force_exit(running_child(*children, args)->process.get());
    return nullptr;
  });

  table.grant_sync("opener", "open", [&settings](const Json& args) -> Json {
    const std::string target = text_arg(args, "path");
    // The target is passed to the opener program as its only argument, without going through a
    // shell.
    auto process = start(settings.opener_program, {target}, G_SUBPROCESS_FLAGS_NONE);
    // Resolves as soon as the opener has started; its exit is never reported.
    g_subprocess_wait_async(process.get(), nullptr, nullptr, nullptr);
    return nullptr;
  });
}

}  // namespace orvana::shell
