#pragma once
// Files the audio worker and the main process share: the diagnostic log and the registry of
// worker process ids. Both live in the program's private per-user folder (assets/private_files.h),
// so no other user can read them or plant a registry that makes the main process kill
// unrelated programs.
#include <string>

namespace osbn::audio_files {

// Largest size the diagnostic log reaches before it is moved aside to "<log>.1" (the previous
// ".1" is replaced), so a long-running install keeps at most about twice this on disk.
inline constexpr long long LOG_CAP_BYTES = 1024 * 1024;

// Full paths; empty when the private folder cannot be had (then nothing is written).
std::string log_path();
std::string pidfile_path();

// Appends "[<local time>] [<who> <pid>] <message>\n" in one write; `who` is "pid" for a worker
// and "parent pid" for the main process. Never fails its caller.
void append_log(const std::string& who, const std::string& message);

// Appends "<pid>\n" to the registry under an exclusive lock (the main process reads and
// empties the file under the same lock, so no id is lost between the two). Never fails.
void register_pid(long pid);

}  // namespace osbn::audio_files
