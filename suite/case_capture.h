#pragma once
// The harness's side of case_context.h: the record a worker fills while one
// case runs, and the scope that installs it on the worker's thread.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

struct CaseCapture {
  // Set under --nocapture: case output goes here at once instead of `output`.
  std::function<void(std::string_view)> passthrough;
  bool keep_failed = false;

  std::string output;
  std::vector<std::filesystem::path> kept_homes;
  double tool_seconds = 0;
};

// Makes `capture` the running case's context on this thread for the scope's
// life, and puts the previous one (normally none) back afterwards.
class CaseScope {
 public:
  explicit CaseScope(CaseCapture& capture) noexcept;
  ~CaseScope();
  CaseScope(const CaseScope&) = delete;
  CaseScope& operator=(const CaseScope&) = delete;

 private:
  CaseCapture* previous_;
};

}  // namespace suite
