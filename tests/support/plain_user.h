#pragma once
// Test-only: a check run as a plain user. Root's override of permissions
// would hide what a plain user meets, so when this process is root the
// check runs in a forked child as the user nobody.

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// Runs `body` in a child process, as nobody when this process is root, and
// gives back what it returned (empty: all held), "threw: ..." when it threw,
// or why it could not run.
std::string as_plain_user(std::string (*body)());

// Runs `body` in a child process in a mount namespace of its own, as root:
// whatever it mounts goes when the child ends, also when it fails. Gives
// what `body` returned, as as_plain_user does, or kCannotUnshare and why.
inline constexpr std::string_view kCannotUnshare = "cannot have a mount namespace of its own: ";
std::string in_own_mount_namespace(std::string (*body)());

// Removes `directory` with all in it, as its owner can: each directory below
// it is opened up first (links are not followed). Errors are ignored.
void force_remove(const std::filesystem::path& directory);

}  // namespace test_support
