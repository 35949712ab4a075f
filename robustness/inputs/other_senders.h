#pragma once
// Spools with rows of other senders, in the tool's own row shape, for the
// inputs that need them. The suite presumes no spool schema beyond the
// three columns it reads: the tool makes its spool in a twin stage by a
// delivering turn; its row is then copied once per other sender, with that
// sender and a body of theirs and the next id, and the version-change row
// goes, so that the next turn delivers anew. Whatever columns of its own
// the tool has, they are filled as it filled them.
//
// A tool whose spool cannot take such a row (a column of its own that must
// be unique, say) is not wrong: the case notes it once, in a line of its
// output, and its inputs go on without other senders' rows.

#include <filesystem>
#include <optional>
#include <string>

namespace robustness {

class OtherSendersSpool {
 public:
  // Runs the twin turn, held to its frame; the caller holds ENV_LOCK.
  OtherSendersSpool();

  // Puts the spool at `spool`; false when there is none to put.
  bool write_to(const std::filesystem::path& spool) const;
  // Why there is none: the tool's spool could not take another sender's row.
  const std::string& why_not() const noexcept { return why_not_; }

 private:
  std::optional<std::string> bytes_;
  std::string why_not_;
};

}  // namespace robustness
