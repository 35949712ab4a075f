#pragma once
// The sqlite3 shell, which some tests write a spool with: whether it is
// there, and the reason they give for skipping when it is not.

#include <cstdlib>

namespace test_support {

inline constexpr const char* kNoSqliteShell =
    "no sqlite3 shell on PATH, which it writes a spool with: install the Debian package sqlite3 (./dev does)";

inline bool has_sqlite_shell() { return std::system("command -v sqlite3 >/dev/null") == 0; }

}  // namespace test_support
