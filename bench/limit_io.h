#ifndef BENCH_LIMIT_IO_H
#define BENCH_LIMIT_IO_H
/* The steps of the limit programs: what a hook-idle path cannot do without,
 * in plain C on system calls, for programs that do nothing else. They read
 * TAV_HOME and TAV_OVERRIDE_PKG_VERSION as the tool does, and are started
 * exactly like it. Any step that fails ends the process with status 1 and
 * one line on standard error, so a limit that could not do its work is
 * reported by the bench, never timed. */

#include <stddef.h>

enum { LIMIT_PATH_MAX = 4096, LIMIT_FILE_MAX = 64 * 1024 };

/* A hook must see its payload before it may act (stop_hook_active), so every
 * limit reads standard input to its end. Gives the length; the bytes are
 * NUL-terminated (a longer payload is cut at size - 1). */
size_t limit_read_payload(char *buffer, size_t size);

/* An environment variable that must be set and not empty. */
const char *limit_env(const char *name);

/* "<home>/<name>" into path (LIMIT_PATH_MAX bytes). */
void limit_join(char *path, const char *home, const char *name);

/* The whole file, NUL-terminated, into buffer; -1 when it does not exist. */
long limit_read_file(const char *path, char *buffer, size_t size);

/* Whether the sentinel's bytes hold the version as "<version>". */
int limit_names_version(const char *sentinel, const char *version);

/* Lists <home>/veskery with readdir, testing each name as it comes for the
 * "-psyche" suffix; gives how many passed. No listing counts as none. */
int limit_count_psyche(const char *home);

/* <home>/last-seen-version.json as limit_read_file reads it. */
long limit_read_sentinel(const char *home, char *buffer, size_t size);

/* {"version":"<version>"} written to <home>/.last-seen-version.json.tmp,
 * fsynced and renamed over <home>/last-seen-version.json. */
void limit_write_sentinel(const char *home, const char *version);

/* Ends the process: status 1, "<program>: <what>: <errno text>" on stderr. */
void limit_fail(const char *what);

#endif
