// The shared command line: the options every program takes, parsed and
// checked before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/factory.h"
#include "pc/keyscript.h"

namespace CLI {
class App;
}

namespace app {

// Bad input on the command line: one line for standard error, exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SnapshotRequest {
  std::string path;
  std::optional<std::uint64_t> at_ms;  // none: at the end of the run
  std::string spelled;                 // as given, for messages
};

struct RunOptions {
  hosts::HostOptions host;
  std::string audio = "auto";  // auto | none | FILE.wav
  std::string clock;           // real | virtual; empty: virtual on the headless host, else real
  std::string keys_file;
  std::vector<std::string> snapshot_args;
  // Filled in by finish_options:
  std::vector<pc::ScriptKey> keys;
  std::vector<SnapshotRequest> snapshots;
};

// Adds the shared options and the host options to `cli`, writing into `o`.
void add_shared_options(CLI::App& cli, RunOptions& o);

// After parsing: checks the snapshot requests and reads and parses the key
// script.  Throws UsageError.
void finish_options(RunOptions& o);

// "FILE[@MS]" as a snapshot request; throws UsageError for an unknown type.
SnapshotRequest parse_snapshot(const std::string& spec);

}  // namespace app
