#pragma once
// A perch's spool: the SQLite database spool.db in the perch directory,
// whose table `messages` holds what waits for the session.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr const char* kSpoolName = "spool.db";
inline constexpr std::string_view kVersionChangeSender = "version-change";
inline constexpr int kSpoolBusyTimeoutMs = 5000;

// Appends one row (from_id, body) in a single IMMEDIATE transaction,
// creating the file and the table when missing, unless a row from the same
// sender whose body holds every one of `marks` is queued already: then
// nothing is written and it returns false. Looking and appending share the
// transaction, so two writers never both append. The text goes in through
// bound parameters only. A file that is not a spool is left as it is.
// Throws std::runtime_error with SQLite's message on any failure.
bool enqueue_message_once(const std::filesystem::path& spool_path, std::string_view from_id, std::string_view body,
                          std::span<const std::string> marks);

}  // namespace vesk
