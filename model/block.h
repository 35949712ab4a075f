#pragma once
// What the contract fixes in a version-change block's text: its ten pieces,
// no template placeholder, not the init_signoff envelope, one old and one
// new version, and a step count of at least 1 written plainly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model {

struct BlockRead {
  std::optional<std::string> fault;  // what is wrong with it, in words
  std::string old_version, new_version;
  std::uint64_t steps = 0;
};

BlockRead read_block(std::string_view body);

}  // namespace model
