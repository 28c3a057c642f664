#pragma once

#include <cstdint>
#include <string>
#include <vector>

// FFmpeg's own log, brought into the program's log without secrets: once
// installed, FFmpeg's messages of level info and more severe reach the Qt
// log ("[ffmpeg] " and the line; warnings and errors as warnings), and
// debug, verbose and trace messages are dropped. Before a line leaves, every
// registered secret (the stream key of a running push) is replaced by
// "****", and the query of every address ("scheme://...?query") by "?****",
// so neither the key nor a token in an address reaches the file.
//
// Threads: FFmpeg calls the forwarder on whichever thread logs; it
// serialises lines with its own mutex and never calls back into FFmpeg.
// install, addSecret and removeSecret may be called from any thread.
namespace livestream {

// Installs the forwarder as FFmpeg's log callback (once per process; later
// calls do nothing).
void installFfmpegLogForwarding();

// Registers a secret for masking until removeSecret with the returned id; an
// empty secret registers nothing (id 0). The forwarder keeps its own copy
// and wipes it on removal.
std::uint64_t addLogSecret(const std::string& secret);
void removeLogSecret(std::uint64_t id);

// The masking rule itself: `line` with every occurrence of each non-empty
// secret replaced by "****" (longest secrets first) and every address query
// replaced by "?****". Pure; used by the forwarder.
std::string maskLogLine(std::string line, const std::vector<std::string>& secrets);

}  // namespace livestream
