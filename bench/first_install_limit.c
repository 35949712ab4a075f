/* The first install's limit: the payload, the sentinel (missing), the new
 * sentinel through a temporary file that is fsynced and renamed over it,
 * and the listing of veskery with a name test on each entry. */
#include <stdio.h>

#include "bench/limit_io.h"

int main(void) {
  char payload[4096];
  char sentinel[LIMIT_FILE_MAX];
  limit_read_payload(payload, sizeof payload);
  const char *home = limit_env("TAV_HOME");
  if (limit_read_sentinel(home, sentinel, sizeof sentinel) >= 0) {
    fprintf(stderr, "first-install limit: there is a sentinel\n");
    return 1;
  }
  limit_write_sentinel(home, limit_env("TAV_OVERRIDE_PKG_VERSION"));
  (void)limit_count_psyche(home);
  return 0;
}
