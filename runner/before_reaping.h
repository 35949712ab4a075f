#pragma once
// A look at a run's processes while they can still be looked up. Once a
// process is reaped its pid names nothing, or soon another process; whoever
// tells things apart by their process (the robustness suite's machine-wide
// watch, which keeps only the writes of the tools' processes) installs a
// BeforeReaping for its life, and the runner calls its settle() once the
// processes it is about to reap have stopped (exited, or killed and dead)
// and before it reaps any of them: the tool itself (ChildProcess::end) and
// each round of the orphans it left (end_adopted_orphans). The last resort
// of a second signal reaps without it.
//
// Process-wide, since runs started side by side end on threads of their
// own; settle() may be called on any of them, and while others run.

namespace runner {

class BeforeReaping {
 public:
  virtual void settle() noexcept = 0;

 protected:
  ~BeforeReaping() = default;
};

// Installs `settler` for the scope's life.
class BeforeReapingScope {
 public:
  explicit BeforeReapingScope(BeforeReaping& settler);
  ~BeforeReapingScope();
  BeforeReapingScope(const BeforeReapingScope&) = delete;
  BeforeReapingScope& operator=(const BeforeReapingScope&) = delete;

 private:
  BeforeReaping& settler_;
};

// Calls settle() of each one installed; the runner's, before it reaps.
void settle_before_reaping() noexcept;

}  // namespace runner
