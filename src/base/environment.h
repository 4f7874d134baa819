#pragma once
// Command line and environment of the program.
#include <string>
#include <vector>

namespace osbn {

struct CommandLine {
    bool autostart = false;     // "--autostart" anywhere: skip the launcher (started with the desktop)
    bool audio_worker = false;  // "--audio-worker" anywhere: run as the audio worker process
};
CommandLine parse_command_line(const std::vector<std::string>& args);
CommandLine parse_command_line(int argc, char** argv);

// OSBN_VERBOSE set to a non-empty value: console-noise lines are shown too.
bool verbose_env();

// OSBN_FORCE_FORM: the boot form asked for; "" when unset. Not validated here.
std::string forced_form_env();

// Whether this is a development run (the program built from its sources without the packaging
// switch OSBN_PACKAGED). Fixed at build time.
bool is_development_run();

// The developer capture keys (F2-F6, F8, F9, F12 and the summon tick's F11 test node):
// on in a development run, or when OSTREBANE_DEV_CAPTURE is exactly "1".
bool compute_dev_capture_keys(bool development_run, const char* dev_capture_env);
// DEV_CAPTURE_KEYS of this process: computed once, on first use, from the build and environment.
bool dev_capture_keys();

}  // namespace osbn
