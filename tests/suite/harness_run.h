#pragma once
// Test-only: the harness run in-process over a small registry of the
// test's own, with its streams captured, and the trials such registries
// are made of.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "suite/harness.h"
#include "toolkit/env_guard.h"
#include "tests/support/suite_process.h"

namespace harness_test {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// `variables` are set for the run; the sharding variables are unset unless
// named there, so a test binary run as a shard does not shard these runs.
inline Outcome run(suite::Registry registry, std::vector<std::string> args,
                   const std::vector<std::pair<const char*, std::string>>& variables = {},
                   std::span<const suite::RuleKind> rules = {}) {
  std::vector<toolkit::EnvSetting> settings;
  for (const char* name : test_support::kShardVariables) settings.push_back({name, std::nullopt});
  for (const auto& [name, value] : variables) settings.push_back({name, value});
  const toolkit::EnvGuard scoped(std::move(settings));
  args.insert(args.begin(), "harness_test");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const suite::SuiteIdentity identity{"harness_test", "Runs the harness's own test cases.", "harness_test", {},
                                      {"HARNESS_TEST_TIMEOUT", "HARNESS_TEST_WRAPPER"}, {}, rules};
  int status = suite::run_harness(static_cast<int>(args.size()), argv.data(), identity, registry, out, err);
  return {status, out.str(), err.str()};
}

constexpr suite::Trial trial(const char* name, suite::CaseFunction function, suite::ExpectedFailure expected = {},
                             bool ignored = false, const char* reason = nullptr) {
  return {name, ignored, reason, expected, function};
}

inline bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// What the cases of a registry did, in the order they did it.
struct Log {
  std::mutex mutex;
  std::vector<std::string> entries;
  void add(std::string entry) {
    std::lock_guard lock(mutex);
    entries.push_back(std::move(entry));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(entries, {});
  }
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace harness_test
