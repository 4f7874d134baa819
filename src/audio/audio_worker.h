#pragma once
// The audio worker: the program's own executable started again with "--audio-worker". It plays
// every sound of the program in a separate process, so that a failing audio device, driver or
// mixer never stops the overlay. It reads one JSON command per line on standard input, answers
// only the parent's liveness probe ("pong" on standard output, while its main thread is not
// stuck), and appends its events to the diagnostic log (audio/worker_files.h). It ends with its
// input, even when its main thread is busy, and with its parent.
namespace osbn::audio_worker {

// Exit statuses of the worker process.
inline constexpr int EXIT_CLEAN = 0;     // end of input or a quit command
inline constexpr int EXIT_FATAL = 1;     // a failure escaped the worker
inline constexpr int EXIT_NO_AUDIO = 2;  // no usable mixer: library missing, never opened, dead or silent

// Whether the command line holds the exact argument "--audio-worker" (at any position).
bool is_worker_command_line(int argc, char** argv);

// The whole life of the worker; returns its exit status.
int _main();

// Process entry: when the command line asks for the worker, runs it and ends the process at
// once with the worker's status, without exit handlers; otherwise returns and does nothing.
// Must be the very first step of main().
void run_if_requested(int argc, char** argv);

}  // namespace osbn::audio_worker
