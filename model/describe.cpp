/*
 * Turns a home or a turn of an example into one line of words for a failure message. What an
 * example shares with the usual form is shortened or left out, and an unusual sentinel or
 * descriptor falls back to its bytes through shown, which also cuts long texts. The describers
 * here word the main parts by hand, then append what words_of draws from the tables in
 * example_fields.h. Nothing is kept between calls.
 */
#include "model/describe.h"

#include <algorithm>
#include <string_view>

#include "fixtures/changelog_texts.h"
#include "model/example_fields.h"
#include "model/json_reading.h"
#include "toolkit/code_points.h"
#include "toolkit/quote.h"

namespace model {

namespace {

constexpr std::size_t kShown = 260;

}  // namespace

// An empty text, or one with a space at either end, is quoted so that its extent can be seen. The
// size is added only past the limit: 260 bytes stand alone, while 300 give the first 260 and "…
// (300 bytes)".
std::string shown(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, kShown);
  bool well_formed = !has_bom(head);  // a byte-order mark or a bad byte would not show as written
  toolkit::for_each_code_point(head, [&](std::int32_t c, std::string_view) { well_formed = well_formed && c >= 0; });
  const bool plain = well_formed && !head.empty() && head.front() != ' ' && head.back() != ' ' &&
                     std::none_of(head.begin(), head.end(), [](char c) {
                       // Without the cast, a signed char would make every byte from 0x80 up
                       // negative, and all non-ASCII text would be quoted.
                       return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                     });
  std::string out = plain ? std::string(head) : toolkit::quoted(head);
  if (bytes.size() > kShown) out += "… (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

namespace {

std::string sentinel_words(const JsonText& sentinel) {
  // The short form drops the layout, so it is used only where the layout holds no surprise: one
  // compact "version" member with nothing after it.
  if (!sentinel.raw && sentinel.members.size() == 1 && sentinel.members[0].key == "version" && !sentinel.pretty &&
      sentinel.after.empty()) {
    const std::optional<TopObject> object = read_strict(sentinel.bytes());
    const TopMember* version = object ? object->only("version") : nullptr;
    if (version != nullptr && version->kind == ValueKind::string && version->text.size() <= kShown) {
      return "sentinel " + version->text;
    }
  }
  return "sentinel " + shown(sentinel.bytes());
}

std::string kind_words(FileKind kind) {
  switch (kind) {
    case FileKind::link: return " (a link to it elsewhere in the home)";
    case FileKind::directory: return " (a directory, not the file)";
    case FileKind::fifo: return " (a FIFO, not the file)";
    case FileKind::unreadable: return " (mode 000)";
    case FileKind::file: break;
  }
  return "";
}

std::string changelog_words(const std::optional<std::string>& changelog) {
  if (!changelog) return "no changelog";
  if (*changelog == fixtures::kSixEntryChangelog) return "the six-entry changelog";
  if (*changelog == fixtures::kOneEntryChangelog) return "the one-entry changelog";
  return "changelog " + shown(*changelog);
}

// The descriptor as make_perch writes it would show only its session and mode.
std::string perch_words(const Perch& perch) {
  std::string out = perch.id;
  if (perch.plain_file) return out + " (a plain file, no perch)";
  if (!perch.descriptor) return out + " (no descriptor" + (perch.ready ? ")" : ", no ready marker)");
  const JsonText& d = *perch.descriptor;
  const std::optional<TopObject> object = read_strict(d.bytes());
  const TopMember* session = object ? object->only("session_id") : nullptr;
  const TopMember* mode = object ? object->only("mode") : nullptr;
  constexpr const char* kLayout[] = {"vesk_id", "started", "pid", "parent_pid", "mode", "session_id", "state",
                                     "project_history"};
  // The count is checked first because the loop below indexes members 0 to 7.
  bool plain = !d.raw && !d.pretty && d.after.empty() && d.members.size() == 8 && session != nullptr &&
               session->kind == ValueKind::string && d.value_of("vesk_id") != nullptr &&
               *d.value_of("vesk_id") == json_string(perch.id);
  for (std::size_t i = 0; plain && i < 8; ++i) plain = d.members[i].key == kLayout[i];
  // The short form names neither id, so a descriptor whose two differ is shown in full. Both
  // lookups are non-null here, the loop having matched the keys.
  plain = plain && *d.value_of("pid") == *d.value_of("parent_pid");
  // A plain descriptor has a session, which was found through object, so object may be
  // dereferenced inside.
  if (plain) {
    out += " (session " + shown(session->text);
    if (mode != nullptr && mode->kind == ValueKind::string && mode->text != "listen") out += ", " + mode->text;
    // No Linux process has an id above 2^22: the generator's dead owner.
    const TopMember* pid = object->only("pid");
    if (pid != nullptr && pid->number > (1u << 22)) out += ", owner gone";
  } else {
    out += " (descriptor " + shown(d.bytes());
  }
  // Both branches leave a parenthesis open; these words, each starting with a comma, go inside it,
  // and the return closes it.
  out += words_of(kPerchFields, perch);
  return out + (perch.ready ? ")" : ", no ready marker)");
}

}  // namespace

std::string describe_home(const Home& home) {
  if (!home.made) return "home {not made}";
  std::string out = "home {";
  if (!home.sentinel) {
    out += "no sentinel";
  } else if (home.sentinel_kind == FileKind::directory || home.sentinel_kind == FileKind::fifo) {
    out += "sentinel" + kind_words(home.sentinel_kind);
  } else {
    out += sentinel_words(*home.sentinel) + kind_words(home.sentinel_kind);
  }
  if (home.veskery_file) out += "; veskery a plain file";
  out += "; ";
  if (home.perches.empty()) {
    out += "no perches";
  } else {
    out += "perches: ";
    for (std::size_t i = 0; i < home.perches.size(); ++i) out += (i ? ", " : "") + perch_words(home.perches[i]);
  }
  out += "; " + changelog_words(home.changelog);
  if (home.plugin_root_apart) out += " in a plug-in root of its own";
  // The sentinel, veskery_file, plugin_root_apart and changelog rows carry no words of their own,
  // being told above; giving them some would say them twice.
  out += words_of(kHomeFields, home);
  return out + "}";
}

std::string describe_turn(const Turn& turn) {
  std::string out;
  switch (turn.command) {
    case Command::hook_idle:
      out = "hook-idle " + shown(turn.payload.bytes());
      break;
    case Command::version_remind:
      out = "version-remind " + shown(turn.argument);
      break;
    case Command::mistyped:
      out = "vesk " + turn.word;
      break;
  }
  // Rows that mean nothing for this command are skipped, and said_at sets the order: a byte-order
  // mark (0) comes before the tool's version (1).
  return out + words_of(kTurnFields, turn);
}

}  // namespace model
