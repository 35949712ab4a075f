#pragma once
// Pipes for a child's standard streams. Every call throws std::system_error.

#include "toolkit/unique_fd.h"

namespace toolkit {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Close-on-exec from the start, so a child started at the same moment from
// another thread never inherits these ends.
Pipe make_pipe();

// A pipe end on 0, 1 or 2 (the process started with a closed standard
// stream) would be overwritten by the dup2 of another end before its own;
// this moves it above them, still close-on-exec.
void move_above_stdio(UniqueFd& fd);

// For the parent's ends only: the two ends of a pipe are separate open file
// descriptions, so the child's ends stay blocking.
void set_nonblocking(const UniqueFd& fd);

}  // namespace toolkit
