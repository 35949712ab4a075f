/* The mismatch path's limit: the payload, the sentinel (another version),
 * each descriptor under veskery in directory order until the session's,
 * one row into that perch's spool (BEGIN IMMEDIATE, the table created if
 * missing, one INSERT, COMMIT, with SQLite's default rollback journal and
 * synchronous setting), then the new sentinel through a temporary file that
 * is fsynced and renamed over it. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "bench/limit_io.h"

/* The size of the block the tool queues for 1.10.9 -> 1.10.10. */
enum { BLOCK_BYTES = 769 };

static const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY, from_id TEXT NOT NULL, body TEXT NOT NULL, "
    "created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))";

/* "<session id>" out of the payload, quotes included. */
static void quoted_session_id(const char *payload, char *quoted, size_t size) {
  static const char key[] = "\"session_id\":\"";
  const char *start = strstr(payload, key);
  const char *end = start ? strchr(start + sizeof key - 1, '"') : NULL;
  if (end == NULL || (size_t)(end - start) + 1 >= size) limit_fail("no session id in the payload");
  start += sizeof key - 2;
  memcpy(quoted, start, (size_t)(end - start) + 1);
  quoted[end - start + 1] = '\0';
}

/* The first perch in directory order whose descriptor names the session. */
static void find_perch(const char *home, const char *quoted, char *perch, size_t size) {
  static char descriptor[LIMIT_FILE_MAX];
  char path[LIMIT_PATH_MAX];
  limit_join(path, home, "veskery");
  DIR *dir = opendir(path);
  if (dir == NULL) limit_fail(path);
  const struct dirent *entry;
  while ((entry = readdir(dir)) != NULL) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    snprintf(path, sizeof path, "%s/info.json", entry->d_name);
    int fd = openat(dirfd(dir), path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n = read(fd, descriptor, sizeof descriptor);
    close(fd);
    if (n > 0 && memmem(descriptor, (size_t)n, quoted, strlen(quoted)) != NULL) {
      snprintf(perch, size, "%s", entry->d_name);
      closedir(dir);
      return;
    }
  }
  limit_fail("no perch names the session");
}

static void check(sqlite3 *db, int rc, int expected, const char *what) {
  if (rc != expected) {
    fprintf(stderr, "mismatch limit: %s: %s\n", what, sqlite3_errmsg(db));
    _exit(1);
  }
}

static void enqueue(const char *spool) {
  static char body[BLOCK_BYTES + 1];
  memset(body, 'x', BLOCK_BYTES);
  sqlite3 *db = NULL;
  check(db, sqlite3_open_v2(spool, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, NULL), SQLITE_OK, "open");
  sqlite3_busy_timeout(db, 5000);
  check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", NULL, NULL, NULL), SQLITE_OK, "begin");
  check(db, sqlite3_exec(db, kSchema, NULL, NULL, NULL), SQLITE_OK, "schema");
  sqlite3_stmt *insert = NULL;
  check(db, sqlite3_prepare_v2(db, "INSERT INTO messages (from_id, body) VALUES ('version-change', ?1)", -1,
                               &insert, NULL),
        SQLITE_OK, "prepare");
  check(db, sqlite3_bind_text(insert, 1, body, BLOCK_BYTES, SQLITE_STATIC), SQLITE_OK, "bind");
  check(db, sqlite3_step(insert), SQLITE_DONE, "insert");
  sqlite3_finalize(insert);
  check(db, sqlite3_exec(db, "COMMIT", NULL, NULL, NULL), SQLITE_OK, "commit");
  sqlite3_close(db);
}

int main(void) {
  char payload[4096];
  char sentinel[LIMIT_FILE_MAX];
  char path[LIMIT_PATH_MAX];
  char quoted[256];
  char perch[256];
  limit_read_payload(payload, sizeof payload);
  quoted_session_id(payload, quoted, sizeof quoted);
  const char *home = limit_env("TAV_HOME");
  const char *version = limit_env("TAV_OVERRIDE_PKG_VERSION");
  if (limit_read_sentinel(home, sentinel, sizeof sentinel) < 0 || limit_names_version(sentinel, version)) {
    fprintf(stderr, "mismatch limit: the sentinel does not hold another version\n");
    return 1;
  }
  find_perch(home, quoted, perch, sizeof perch);
  snprintf(path, sizeof path, "%s/veskery/%s/spool.db", home, perch);
  enqueue(path);
  limit_write_sentinel(home, version);
  return 0;
}
