# A plain Python Stop hook, as a user would write one instead of vesk: the
# bench's yardstick from the other side. It does the hook's contract with
# the standard library and nothing clever: the payload, the sentinel, on a
# mismatch the session's perch, one row in its spool and the sentinel
# rewritten through a synced temporary file. Run as `python3 THIS hook-idle`
# with the suite's environment and payload.
import json
import os
import sqlite3
import sys


def read_sentinel(home):
    try:
        with open(os.path.join(home, "last-seen-version.json")) as f:
            version = json.load(f).get("version")
            return version if isinstance(version, str) else None
    except (OSError, ValueError, AttributeError):
        return None


def write_sentinel(home, version):
    temp = os.path.join(home, ".last-seen-version.json.tmp")
    with open(temp, "w") as f:
        json.dump({"version": version}, f, separators=(",", ":"))
        f.flush()
        os.fsync(f.fileno())
    os.replace(temp, os.path.join(home, "last-seen-version.json"))


def find_perch(home, session_id):
    perches = os.path.join(home, "veskery")
    for name in sorted(os.listdir(perches)):
        try:
            with open(os.path.join(perches, name, "info.json")) as f:
                if json.load(f).get("session_id") == session_id:
                    return os.path.join(perches, name)
        except (OSError, ValueError, AttributeError):
            continue
    return None


def steps(changelog, old, new):
    releases = []
    try:
        with open(changelog) as f:
            for line in f:
                if line.startswith("## ["):
                    releases.append(line[4:line.index("]")])
    except (OSError, ValueError):
        return 1
    key = lambda v: tuple(int(p) for p in v.split("-")[0].split("."))
    try:
        return max(1, sum(1 for r in set(releases) if key(old) < key(r) <= key(new)))
    except ValueError:
        return 1


def queue_block(perch, old, new, count):
    body = ("<tav-version-changelog>\nvesk was updated from %s to %s (%d %s).\n</tav-version-changelog>"
            % (old, new, count, "step" if count == 1 else "steps"))
    db = sqlite3.connect(os.path.join(perch, "spool.db"))
    try:
        with db:
            db.execute("CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY, from_id TEXT NOT NULL, "
                       "body TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))")
            db.execute("INSERT INTO messages (from_id, body) VALUES ('version-change', ?)", (body,))
    finally:
        db.close()


def main():
    if os.environ.get("VESK_ECHO_COMMUNE") is not None:
        return
    try:
        payload = json.load(sys.stdin)
    except ValueError:
        payload = {}
    if not isinstance(payload, dict) or payload.get("stop_hook_active") is True:
        return
    home = os.environ.get("TAV_HOME") or os.path.join(os.environ["HOME"], ".tav")
    own = os.environ.get("TAV_OVERRIDE_PKG_VERSION") or "0.1.0"
    seen = read_sentinel(home)
    if seen == own:
        return
    if seen is None:
        os.makedirs(home, exist_ok=True)
        write_sentinel(home, own)
        return
    perch = find_perch(home, payload.get("session_id"))
    if perch is None:
        return
    root = os.environ.get("CLAUDE_PLUGIN_ROOT", "")
    queue_block(perch, seen, own, steps(os.path.join(root, "CHANGELOG.md"), seen, own))
    write_sentinel(home, own)


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a hook must not fail the turn
        print("plain python hook: %s" % e, file=sys.stderr)
