/*
 * Checks that a model example survives being written as text and read back, using generated
 * examples, a short hand-written text and a long saved one. Reading gives a variant holding either
 * the example or a string with the reason it was refused, so the tests check which one they have
 * before taking the example out. The owners passed to the writer and the reader decide how a live
 * pid is written and what it becomes again. The last test ties the field tables to the structs'
 * defaults, which the shorter texts rely on.
 */
#include <gtest/gtest.h>

#include <variant>

#include "model/describe.h"
#include "model/example_fields.h"
#include "model/example_text.h"
#include "model/generator.h"

namespace {

// Two examples count as the same here when their descriptions and their actual bytes agree. The
// "|" closes each item, so bytes that move from one turn or perch to the next still show as a
// difference, and "none|" keeps a perch without a descriptor apart from one whose descriptor is
// empty.
std::string text_of(const model::Example& e) {
  std::string out = model::describe_home(e.home);
  for (std::size_t i = 0; i < e.turns.size(); ++i) {
    out += "; " + model::describe_turn(e.turns[i]) + (model::starts_with_next(e.turns, i) ? " (at once)" : "");
  }
  for (const model::Turn& t : e.turns) out += model::stdin_bytes(t) + "|";
  for (const model::Perch& p : e.home.perches) out += p.descriptor ? p.descriptor->bytes() + "|" : "none|";
  return out + (e.home.sentinel ? e.home.sentinel->bytes() : "");
}

// The text of an example reads back as the same example, in the process
// that reads it: the owner that ran it is written "$live".
TEST(ModelExampleText, ReadsBackAsTheSameExampleInAnotherProcess) {
  // The two owners differ only in the first number, so a pid that changes from 100 to 777 can only
  // come from who reads the text.
  const model::Owners writer{100, 4194400}, reader{777, 4194400};
  for (std::uint64_t i = 0; i < 300; ++i) {
    const model::Example e = model::generate(model::example_seed(5, i), writer);
    const std::string text = model::example_text(e, writer);
    // Member values are written as JSON strings, so the writer's own pid would appear as 100
    // within quotes. Searching with the quotes keeps a longer number such as 1100 from matching.
    EXPECT_EQ(text.find("\"100\""), std::string::npos) << text;
    auto back = model::example_from_text(text, writer);
    // The streamed std::get runs only when the assertion fails, which is when the variant holds
    // the string; on success it is never evaluated and cannot throw.
    ASSERT_TRUE(std::holds_alternative<model::Example>(back)) << std::get<std::string>(back);
    EXPECT_EQ(text_of(std::get<model::Example>(back)), text_of(e));
    auto elsewhere = model::example_from_text(text, reader);
    ASSERT_TRUE(std::holds_alternative<model::Example>(elsewhere));
    const auto& read = std::get<model::Example>(elsewhere).home.perches;
    for (std::size_t k = 0; k < read.size(); ++k) {
      // Null when the perch had no descriptor or its descriptor had no pid. Only a pid that was
      // the writer's own is followed up below; other pids are not checked against the reader.
      const std::string* was = e.home.perches[k].descriptor ? e.home.perches[k].descriptor->value_of("pid") : nullptr;
      if (was && *was == "100") {
        ASSERT_NE(read[k].descriptor->value_of("pid"), nullptr);
        EXPECT_EQ(*read[k].descriptor->value_of("pid"), "777");
      }
    }
  }
}

// A person's short text: what it leaves out takes its default.
TEST(ModelExampleText, AnEditedTextMayBeShortAndABadOneSaysWhy) {
  const model::Owners owners{100, 4194400};
  // A member's value is itself JSON text, so the version carries its own escaped quotes inside the
  // string. The home gives only a sentinel and the turn only a payload; the command is left out
  // and must come back as hook-idle.
  auto short_one = model::example_from_text(
      R"({"home":{"sentinel":{"members":[["version","\"1.10.9\""]]}},"turns":[{"payload":{"raw":"{}"}}]})", owners);
  ASSERT_TRUE(std::holds_alternative<model::Example>(short_one));
  const model::Example& e = std::get<model::Example>(short_one);
  EXPECT_EQ(model::describe_home(e.home), "home {sentinel 1.10.9; no perches; no changelog}");
  EXPECT_EQ(model::describe_turn(e.turns.at(0)), "hook-idle {}");

  // Four ways to be refused: no text at all, an object with neither home nor turns, an empty list
  // of turns, and a misspelt command. Leaving members out of a turn is fine, but having no turn is
  // not.
  for (const char* bad : {"", "{}", R"({"home":{},"turns":[]})", R"({"home":{},"turns":[{"command":"hook-idel"}]})"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(model::example_from_text(bad, owners))) << bad;
  }
}

// A text saved by an earlier build (every member of a home, a perch and
// each kind of turn) reads back and is written again byte for byte; one
// saved before a home's path and its files' kinds were members (here
// compact, as a person may write it) reads as the same example, those
// members plain.
TEST(ModelExampleText, ATextSavedEarlierIsWrittenAgainAlike) {
  // Layout is part of what is compared: two-space indents, keys in sorted order and the newline at
  // the end. A new member that is always written changes the output, and this text must then
  // change with it.
  const std::string saved = R"({
  "home": {
    "changelog": "# Changelog\n",
    "leftovers": [
      "last-seen-version.json.tmp"
    ],
    "made": true,
    "path": "as_is",
    "perches": [
      {
        "descriptor": {
          "members": [
            [
              "pid",
              "$live"
            ],
            [
              "session_id",
              "\"s\""
            ]
          ],
          "pretty": true
        },
        "descriptor_kind": "file",
        "id": "p",
        "linked": false,
        "marker": false,
        "plain_file": false,
        "read_only": false,
        "ready": false
      },
      {
        "descriptor": null,
        "descriptor_kind": "file",
        "id": "q",
        "linked": true,
        "marker": false,
        "plain_file": false,
        "read_only": true,
        "ready": true
      }
    ],
    "plugin_root_apart": false,
    "sentinel": {
      "after": " x",
      "members": [
        [
          "version",
          "\"1.10.9\""
        ],
        [
          "",
          "/* c */"
        ]
      ]
    },
    "sentinel_kind": "file",
    "user_home_apart": true,
    "veskery_file": false
  },
  "turns": [
    {
      "command": "hook-idle",
      "echo_commune": true,
      "fresh_home": false,
      "no_home": false,
      "own_version": "1.10.10",
      "payload": {
        "raw": "{\"session_id\":\"s\"}"
      },
      "with_next": false
    },
    {
      "argument": "1.2.3",
      "command": "version-remind",
      "fresh_home": true,
      "no_home": true,
      "own_version": "1.10.10"
    },
    {
      "command": "mistyped",
      "fresh_home": false,
      "no_home": false,
      "own_version": "2.0.0-rc.1",
      "word": "hookidle"
    }
  ]
}
)";
  // Adjacent literals are joined by the compiler, and the cuts fall anywhere, even inside a key:
  // "per" and "ches" make "perches". Missing here are path, sentinel_kind, veskery_file,
  // descriptor_kind, marker and plain_file, which the longer text holds at their plain values.
  const std::string before_kinds =
      R"({"home":{"changelog":"# Changelog\n","leftovers":["last-seen-version.json.tmp"],"made":true,"per)"
      R"(ches":[{"descriptor":{"members":[["pid","$live"],["session_id","\"s\""]],"pretty":true},"id":"p")"
      R"(,"linked":false,"read_only":false,"ready":false},{"descriptor":null,"id":"q","linked":true,"read)"
      R"(_only":true,"ready":true}],"plugin_root_apart":false,"sentinel":{"after":" x","members":[["versi)"
      R"(on","\"1.10.9\""],["","/* c */"]]},"user_home_apart":true},"turns":[{"command":"hook-idle","echo)"
      R"(_commune":true,"fresh_home":false,"no_home":false,"own_version":"1.10.10","payload":{"raw":"{\"s)"
      R"(ession_id\":\"s\"}"},"with_next":false},{"argument":"1.2.3","command":"version-remind","fresh_ho)"
      R"(me":true,"no_home":true,"own_version":"1.10.10"},{"command":"mistyped","fresh_home":false,"no_ho)"
      R"(me":false,"own_version":"2.0.0-rc.1","word":"hookidle"}]})";
  for (const std::string& text : {saved, before_kinds}) {
    auto back = model::example_from_text(text, {100, 4194400});
    ASSERT_TRUE(std::holds_alternative<model::Example>(back)) << std::get<std::string>(back);
    // Both texts are compared with the long one, so the compact text also proves that members it
    // lacks are filled in and then written out in full.
    EXPECT_EQ(model::example_text(std::get<model::Example>(back), {100, 4194400}), saved);
    // "$live" has become the reader's 100, a bare number, while the session id keeps the quotes
    // that were part of its value. The line breaks and indents go with "pretty" being true.
    EXPECT_EQ(std::get<model::Example>(back).home.perches.at(0).descriptor->bytes(),
              "{\n  \"pid\": 100,\n  \"session_id\": \"s\"\n}");
  }
}

// A row's plain value is its member's default, so that a member left out
// of a text and a member shrunk to plain are the same thing.
TEST(ModelExampleText, EachRowsPlainValueIsItsMembersDefault) {
  // Builds a check for one struct. The inner lambda is generic because each row points to a member
  // of its own type, and it prints the row's key on failure. It holds the owner by reference, so
  // it must be used within the same full expression that creates the temporary Home, Perch or
  // Turn, as the calls below do.
  const auto plain_is_default = [](const auto& owner) {
    return [&](const auto& f) { EXPECT_TRUE(owner.*f.member == f.plain) << f.key; };
  };
  model::for_each_field(model::kHomeFields, plain_is_default(model::Home{}));
  model::for_each_field(model::kPerchFields, plain_is_default(model::Perch{}));
  model::for_each_field(model::kTurnFields, plain_is_default(model::Turn{}));
}

}  // namespace
