#pragma once
// The fixed pieces of a version-change block's text, which the sixteen's
// block scenario and the contract's model both hold a block to. Header-only,
// so that the scenarios use it without linking the model.

#include <array>
#include <string_view>

namespace model {

// The block's envelope, which opens and closes it.
inline constexpr std::array<std::string_view, 2> kBlockEnvelope = {
    "<tav-version-changelog>",
    "</tav-version-changelog>",
};

// What follows the versions and the step count: the changelog's path, the
// three answers offered and how to read the changelog.
inline constexpr std::array<std::string_view, 5> kBlockOffer = {
    "<changelog_path>$CLAUDE_PLUGIN_ROOT/CHANGELOG.md</changelog_path>",
    R"("Yes, full changelog")",
    R"("Yes, highlights only")",
    R"("Skip")",
    "read $CLAUDE_PLUGIN_ROOT/CHANGELOG.md",
};

// Template placeholders that must never survive substitution.
inline constexpr std::array<std::string_view, 5> kBlockPlaceholders = {
    "{old}", "{new}", "{step_count}", "{old_date}", "{new_date}",
};

}  // namespace model
