#include "robustness/inputs/other_senders.h"

#include <vector>

#include "fixtures/file_io.h"
#include "robustness/frame/spool_tables.h"
#include "robustness/inputs/spool_fixture.h"
#include "robustness/stage/stage.h"
#include "robustness/run/watched_run.h"
#include "fixtures/fixture_values.h"
#include "suite/case_context.h"

namespace robustness {

namespace {

// Three senders, one body looking like a block, one of two lines; `columns`
// are those a row can be given (generated ones follow from them), so that
// any columns of the tool's own are copied as it filled them.
std::string copies_sql(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + sql_identifier(column);
  const std::string insert = "INSERT INTO main.messages (" + list + ") SELECT " + list + " FROM copied;";
  return "BEGIN;"
         "CREATE TEMP TABLE copied AS SELECT " + list + " FROM main.messages WHERE from_id = 'version-change';"
         "DELETE FROM main.messages WHERE from_id = 'version-change';"
         "UPDATE copied SET id = (SELECT coalesce(max(id), 0) + 1 FROM main.messages),"
         " from_id = 'user', body = 'hello from the user';" + insert +
         "UPDATE copied SET id = (SELECT coalesce(max(id), 0) + 1 FROM main.messages),"
         " from_id = 'init-signoff', body = '<tav-version-changelog><old>0.0.0</old></tav-version-changelog>';" +
         insert +
         "UPDATE copied SET id = (SELECT coalesce(max(id), 0) + 1 FROM main.messages),"
         " from_id = 'peer-7', body = 'grüße' || char(10) || 'line two';" + insert +
         "COMMIT;";
}

}  // namespace

OtherSendersSpool::OtherSendersSpool() {
  const InputScope input("spool", "the tool's own, made in a twin home for other senders' rows");
  const Stage twin;
  fixtures::make_mismatch_home(twin.home());
  expect_delivered(twin, watched_run(twin, fixtures::kSessionPayload));
  const std::filesystem::path spool = self_spool(twin.home());
  why_not_ = sql_error(spool, copies_sql(insertable_columns(spool, "messages")));
  if (!why_not_.empty()) {
    suite::case_write(named() + "cannot take another sender's row (a copy of its own with another sender "
                      "and body: " + why_not_ + "); the inputs go on without other senders' rows\n");
    return;
  }
  bytes_ = fixtures::read_whole_file(spool);
}

bool OtherSendersSpool::write_to(const std::filesystem::path& spool) const {
  if (!bytes_) return false;
  fixtures::write_whole_file(spool, *bytes_);
  return true;
}

}  // namespace robustness
