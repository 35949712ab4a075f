#pragma once
// The signals a write can raise, ignored before vesk's first write: a
// reader that went away (SIGPIPE) must not kill the hook, which exits 0
// whatever happens, nor may a file-size limit (SIGXFSZ): past it a write
// fails with EFBIG, which is reported, and what the run made is removed.
// Not at start: the quiet hook writes nothing, and these are two system
// calls of its few.

namespace vesk {

// Idempotent; costs two system calls each time.
void ignore_write_signals() noexcept;

}  // namespace vesk
