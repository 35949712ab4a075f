#include "robustness/inputs/other_senders.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "fixtures/file_io.h"
#include "fixtures/fixture_values.h"
#include "fixtures/mismatch_home.h"
#include "fixtures/sentinel.h"
#include "model/block.h"
#include "robustness/frame/spool_tables.h"
#include "robustness/inputs/spool_fixture.h"
#include "robustness/run/watched_run.h"
#include "robustness/stage/stage.h"
#include "suite/case_context.h"
#include "tool/run.h"
#include "tool/spool.h"
#include "toolkit/failure.h"

namespace robustness {

namespace fs = std::filesystem;

namespace {

// A twin turn is one delivery of our own making; one that takes longer is
// a tool that hangs, which the generated turns find without it.
constexpr std::chrono::seconds kTwinTimeLimit{10};

// A body of the sender's own: one looking like a block, one of two lines.
std::string body_of_sender(const std::string& from) {
  if (from == "user") return "hello from the user";
  if (from == "init-signoff") return "<tav-version-changelog><old>0.0.0</old></tav-version-changelog>";
  if (from == "peer-7") return "grüße\nline two";
  return "a row of " + from;
}

// The other senders' rows of the hand-written inputs.
const std::vector<model::SpoolRow> kOtherSenders = {{"user", {}}, {"init-signoff", {}}, {"peer-7", {}}};

}  // namespace

std::string put_rows(const fs::path& spool, const std::vector<model::SpoolRow>& rows, const Blocks& blocks) {
  // `columns` are those a row can be given (generated ones follow from
  // them), so that any columns of the tool's own are copied as it filled them.
  std::string list;
  for (const std::string& column : insertable_columns(spool, "messages")) {
    list += (list.empty() ? "" : ", ") + sql_identifier(column);
  }
  const std::string insert = "INSERT INTO main.messages (" + list + ") SELECT " + list + " FROM copied;";
  // A fixture's write needs no sync: nothing is lost if the machine fails.
  std::string sql = "PRAGMA synchronous = OFF; BEGIN;"
                    "CREATE TEMP TABLE copied AS SELECT " + list +
                    " FROM main.messages WHERE from_id = 'version-change' ORDER BY id DESC LIMIT 1;"
                    "DELETE FROM main.messages WHERE from_id = 'version-change';";
  for (const model::SpoolRow& row : rows) {
    std::string body = body_of_sender(row.from);
    if (row.block) {
      const auto found = blocks.find(*row.block);
      if (found == blocks.end()) return "no block of the tool's for " + row.block->first + " → " + row.block->second;
      body = found->second;
    }
    sql += "UPDATE copied SET id = (SELECT coalesce(max(id), 0) + 1 FROM main.messages), from_id = " +
           sql_literal(row.from) + ", body = " + sql_literal(body) + ";" + insert;
  }
  return sql_error(spool, sql + "COMMIT;");
}

OtherSendersSpool::OtherSendersSpool() {
  const InputScope input("spool", "the tool's own, made in a twin home for other senders' rows");
  const Stage twin;
  fixtures::make_mismatch_home(twin.home());
  expect_delivered(twin, watched_run(twin, fixtures::kSessionPayload));
  const fs::path spool = self_spool(twin.home());
  why_not_ = put_rows(spool, kOtherSenders);
  if (!why_not_.empty()) {
    suite::case_write(named() + "cannot take another sender's row (a copy of its own with another sender "
                      "and body: " + why_not_ + "); the inputs go on without other senders' rows\n");
    return;
  }
  bytes_ = fixtures::read_whole_file(spool);
}

bool OtherSendersSpool::write_to(const fs::path& spool) const {
  if (!bytes_) return false;
  fixtures::write_whole_file(spool, *bytes_);
  return true;
}

bool ToolShapedSpools::write(const fs::path& spool, const std::vector<std::string>& texts) {
  std::vector<model::SpoolRow> rows;
  for (const std::string& text : texts) rows.push_back(model::spool_row(text));
  std::vector<std::pair<std::string, std::string>> needed;
  for (const model::SpoolRow& row : rows) {
    if (row.block) needed.push_back(*row.block);
  }
  // The tool's row is the shape of every row: with no block asked for, the
  // sixteen's upgrade gives it.
  if (needed.empty()) needed.emplace_back(fixtures::kOldVersion, "1.10.10");
  for (const auto& versions : needed) {
    if (given_up_ || (!blocks_.contains(versions) && !make(versions))) return false;
  }
  fixtures::write_whole_file(spool, *shape_);
  const std::string why_not = put_rows(spool, rows, blocks_);
  if (why_not.empty()) return true;
  suite::case_write("generated homes: the tool's spool cannot take a copy of its row with another sender and body (" +
                    why_not + "); homes drawn with a spool before the first turn go on without one\n");
  given_up_ = true;
  std::error_code ec;
  fs::remove(spool, ec);
  fs::remove(spool.native() + "-journal", ec);
  return false;
}

bool ToolShapedSpools::make(const std::pair<std::string, std::string>& versions) {
  const auto give_up = [&](const std::string& why) {
    suite::case_write("generated homes: the tool made no block " + versions.first + " → " + versions.second +
                      " in a twin home to copy earlier rows from (" + why +
                      "); homes drawn with a spool before the first turn go on without one\n");
    given_up_ = true;
    return false;
  };
  const Stage twin;
  fixtures::make_mismatch_home(twin.home(), fixtures::kSelfPerch, versions.first);
  runner::ToolCommand command = twin.hook_command();
  command.env("TAV_OVERRIDE_PKG_VERSION", std::string_view(versions.second));
  command.payload(std::string(fixtures::kSessionPayload));
  try {
    (void)runner::run(command, "vesk hook-idle subprocess", std::min(tool::run_time_limit(), kTwinTimeLimit));
  } catch (const toolkit::Failure& failure) {
    return give_up(failure.text());
  }
  const fs::path spool = self_spool(twin.home());
  // A spool in WAL mode may hold its row in the -wal file still.
  if (const std::string error = sql_error(spool, "PRAGMA wal_checkpoint(TRUNCATE)"); !error.empty()) {
    return give_up("its spool: " + error);
  }
  const std::vector<tool::VersionChangeBody> bodies = tool::version_change_bodies_at(spool.parent_path());
  if (bodies.size() != 1 || !bodies.front().text) return give_up(std::to_string(bodies.size()) + " rows, or not TEXT");
  const model::BlockRead read = model::read_block(bodies.front().bytes);
  if (read.fault || read.old_version != versions.first || read.new_version != versions.second) {
    return give_up("another block: " + bodies.front().bytes.substr(0, 200));
  }
  if (!shape_) shape_ = fixtures::read_whole_file(spool);
  if (!shape_) return give_up("its spool cannot be read");
  blocks_[versions] = bodies.front().bytes;
  return true;
}

}  // namespace robustness
