#pragma once
// The SysV key of a hostile run's VC_HOSTILE_ONCE path, for the tool and
// the test that removes its semaphore. ftok() keeps only 16 bits of the
// path's inode, so scratch directories of tests run side by side could
// share a key, and a run would then miss its attack; a hash of the whole
// path (made unique by mkdtemp) does not collide in practice.

#include <sys/ipc.h>

#include <cstdint>
#include <string_view>

inline key_t hostile_once_key(std::string_view path) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const unsigned char c : path) {
    hash ^= c;
    hash *= 16777619u;
  }
  hash &= 0x7fffffffu;
  return static_cast<key_t>(hash == 0 ? 1 : hash);  // never IPC_PRIVATE
}
