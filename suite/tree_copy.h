#pragma once
// Copies a directory tree as it stands: directories, regular files and
// symbolic links (the links themselves, never what they point to), each with
// its permission bits and modification time. Other kinds of entry (sockets,
// FIFOs, devices) are left out. Throws std::filesystem::filesystem_error
// naming the entry that could not be copied, also a directory more than 64
// levels below `from`; `to` must not exist.

#include <filesystem>

namespace suite {

void copy_tree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace suite
