/*
 * Gives the limit programs their input and file steps as plain system calls. Failed opens, reads
 * and writes of files end in limit_fail, which prints errno and exits, so callers get no error
 * code; a missing file (-1) and a directory that cannot be opened (0) are ordinary results
 * instead. _GNU_SOURCE must come before the first include, because program_invocation_short_name
 * is a GNU extension.
 */
#define _GNU_SOURCE
#include "bench/limit_io.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void limit_fail(const char *what) {
  fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, strerror(errno));
  exit(1);
}

size_t limit_read_payload(char *buffer, size_t size) {
  size_t length = 0;
  for (;;) {
    /* One byte is kept back for the terminator: with size 4096 at most 4095 bytes are read. The
       loop stops once they are in, so no later read asks for 0 bytes, which would look like end of
       input. */
    ssize_t n = read(STDIN_FILENO, buffer + length, size - 1 - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) limit_fail("read standard input");
    if (n == 0 || length + (size_t)n == size - 1) {
      length += (size_t)n;
      break;
    }
    length += (size_t)n;
  }
  buffer[length] = '\0';
  return length;
}

const char *limit_env(const char *name) {
  const char *value = getenv(name);
  if (value == NULL || *value == '\0') {
    /* getenv sets no errno, so one is chosen for limit_fail to print. */
    errno = EINVAL;
    limit_fail(name);
  }
  return value;
}

void limit_join(char *path, const char *home, const char *name) {
  int n = snprintf(path, LIMIT_PATH_MAX, "%s/%s", home, name);
  /* snprintf returns the length it needed, without the terminator, so 4096 already means a cut
     path. */
  if (n < 0 || n >= LIMIT_PATH_MAX) {
    errno = ENAMETOOLONG;
    limit_fail(name);
  }
}

long limit_read_file(const char *path, char *buffer, size_t size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return -1;
  if (fd < 0) limit_fail(path);
  ssize_t n = read(fd, buffer, size - 1);
  if (n < 0) limit_fail(path);
  close(fd);
  buffer[n] = '\0';
  return (long)n;
}

int limit_names_version(const char *sentinel, const char *version) {
  char quoted[256];
  /* The quotes keep 1.10.1 from matching inside 1.10.10. */
  snprintf(quoted, sizeof quoted, "\"%s\"", version);
  return strstr(sentinel, quoted) != NULL;
}

int limit_count_psyche(const char *home) {
  static const char suffix[] = "-psyche";
  const size_t suffix_length = sizeof suffix - 1;
  char path[LIMIT_PATH_MAX];
  limit_join(path, home, "veskery");
  DIR *dir = opendir(path);
  if (dir == NULL) return 0;
  int count = 0;
  const struct dirent *entry;
  while ((entry = readdir(dir)) != NULL) {
    size_t length = strlen(entry->d_name);
    /* The name must be longer than the suffix: a-psyche (8 against 7) counts, a bare -psyche does
       not. */
    if (length > suffix_length && memcmp(entry->d_name + length - suffix_length, suffix, suffix_length) == 0) {
      ++count;
    }
  }
  closedir(dir);
  return count;
}

static void replace(const char *home, const char *temp, const char *name, const char *text) {
  char temp_path[LIMIT_PATH_MAX];
  char final_path[LIMIT_PATH_MAX];
  limit_join(temp_path, home, temp);
  limit_join(final_path, home, name);
  int fd = open(temp_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) limit_fail(temp_path);
  size_t length = strlen(text);
  if (write(fd, text, length) != (ssize_t)length) limit_fail(temp_path);
  /* Synced before the rename, so that the final name does not come to point at text not yet on
     disk. */
  if (fsync(fd) != 0) limit_fail(temp_path);
  if (close(fd) != 0) limit_fail(temp_path);
  if (rename(temp_path, final_path) != 0) limit_fail(final_path);
}

long limit_read_sentinel(const char *home, char *buffer, size_t size) {
  char path[LIMIT_PATH_MAX];
  limit_join(path, home, "last-seen-version.json");
  return limit_read_file(path, buffer, size);
}

void limit_write_sentinel(const char *home, const char *version) {
  char text[256];
  snprintf(text, sizeof text, "{\"version\":\"%s\"}", version);
  replace(home, ".last-seen-version.json.tmp", "last-seen-version.json", text);
}
