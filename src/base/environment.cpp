#include "base/environment.h"

#include <cstdlib>
#include <cstring>

namespace osbn {

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine cli;
    // args[0] is the program itself.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--autostart") cli.autostart = true;
        else if (args[i] == "--audio-worker") cli.audio_worker = true;
    }
    return cli;
}

CommandLine parse_command_line(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parse_command_line(args);
}

bool verbose_env() {
    const char* v = std::getenv("OSBN_VERBOSE");
    return v && *v;
}

std::string forced_form_env() {
    const char* v = std::getenv("OSBN_FORCE_FORM");
    return v ? v : "";
}

bool is_development_run() {
#ifdef OSBN_PACKAGED
    return false;
#else
    return true;
#endif
}

bool compute_dev_capture_keys(bool development_run, const char* dev_capture_env) {
    return development_run || (dev_capture_env && std::strcmp(dev_capture_env, "1") == 0);
}

bool dev_capture_keys() {
    static const bool value = compute_dev_capture_keys(is_development_run(), std::getenv("OSTREBANE_DEV_CAPTURE"));
    return value;
}

}  // namespace osbn
