#pragma once
#include "shell/facilities/facility_settings.hpp"
#include "shell/facilities/facility_table.hpp"

namespace orvana::shell {

// Running the configured shell commands: only the names in
// settings.shell_programs, each bound to its program, with any arguments.
// Also opening paths and addresses with the default handler. Completion is
// reported through the thread's GLib main context (the UI loop).
void grant_shell_operations(FacilityTable& table, const FacilitySettings& settings, const EventSink& events);

}  // namespace orvana::shell
