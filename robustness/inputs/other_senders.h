#pragma once
// Spools with rows of other senders, and earlier rows of the tool, in the
// tool's own row shape, for the inputs that need them. The suite presumes
// no spool schema beyond the three columns it reads: the tool makes its
// spool in a twin stage by a delivering turn; its row is then copied once
// per row wanted, with that row's sender, body and the next id, and the
// tool's own row goes, so that the next turn delivers anew. Whatever
// columns of its own the tool has, they are filled as it filled them.
//
// A tool whose spool cannot take such a row (a column of its own that must
// be unique, say) is not wrong: the case notes it once, in a line of its
// output, and its inputs go on without other senders' rows.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/home.h"

namespace robustness {

// An old and a new version, and the tool's block for them, as it wrote it.
using Blocks = std::map<std::pair<std::string, std::string>, std::string>;

// In the spool at `spool`, which holds the tool's own row: that row's
// copies, one for each of `rows` in order, each with the row's sender and
// the next id, and as body the tool's block for the row's versions (from
// `blocks`) or, for a row without, a body of that sender's own; the tool's
// row then goes. SQLite's message when the spool cannot take them, else
// empty.
std::string put_rows(const std::filesystem::path& spool, const std::vector<model::SpoolRow>& rows,
                     const Blocks& blocks = {});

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

// The spools the generated homes hold before their first turn: each
// upgrade's block made once by the tool, in a twin stage of its own, the
// first time a home asks for it. The twin turns are not judged (the
// generated turns judge the tool); a tool that does not deliver one (no
// block, or one not stored as TEXT, or a run that fails or outlasts
// kTwinTimeLimit) is asked no more, the case says so once, and its homes go
// on without such spools. The caller holds ENV_LOCK.
class ToolShapedSpools {
 public:
  // Puts at `spool` a spool holding `rows` (model::spool_row's texts);
  // false when there is none to put.
  bool write(const std::filesystem::path& spool, const std::vector<std::string>& rows);

 private:
  bool make(const std::pair<std::string, std::string>& versions);

  Blocks blocks_;
  std::optional<std::string> shape_;  // a twin's spool, holding the tool's row
  bool given_up_ = false;
};

}  // namespace robustness
