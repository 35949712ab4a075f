/* The quiet path's limit: the payload, the sentinel (equal to the own
 * version), and the listing of veskery with a name test on each entry, for
 * the echo commune's "-psyche" siblings. */
#include <stdio.h>

#include "bench/limit_io.h"

int main(void) {
  char payload[4096];
  char sentinel[LIMIT_FILE_MAX];
  limit_read_payload(payload, sizeof payload);
  const char *home = limit_env("TAV_HOME");
  if (limit_read_sentinel(home, sentinel, sizeof sentinel) < 0 ||
      !limit_names_version(sentinel, limit_env("TAV_OVERRIDE_PKG_VERSION"))) {
    fprintf(stderr, "quiet limit: the sentinel is not the own version\n");
    return 1;
  }
  (void)limit_count_psyche(home);
  return 0;
}
