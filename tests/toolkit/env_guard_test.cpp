/*
 * Tests the guard that sets several environment variables and puts them back, along with the raw
 * calls for single variables. The guard tests first give the three variables known values, let a
 * guard change them in an inner scope, and compare once that scope has ended. The fixture keeps
 * the process's own values aside, so that no test leaks into the next.
 */
#include "toolkit/env_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/environment.h"
#include "toolkit/failure.h"

namespace {

using Value = std::optional<std::string>;

// The order counts: settings() and the arrays of three values go by these indexes.
constexpr const char* kNames[] = {"TAV_HOME", "CLAUDE_PLUGIN_ROOT", "TAV_OVERRIDE_PKG_VERSION"};

// A sandbox's three settings: the home, the plug-in root and the version.
std::vector<toolkit::EnvSetting> settings(const std::string& home, const std::string& root,
                                        std::optional<std::string_view> version) {
  // No version asks the guard to remove the variable, not to leave it as it was.
  return {{kNames[0], home}, {kNames[1], root}, {kNames[2], version ? Value(std::string(*version)) : std::nullopt}};
}

void put(const char* name, const Value& value) { value ? toolkit::set_env(name, *value) : toolkit::unset_env(name); }

// Gives the three variables back as the process had them.
class EnvGuardTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) outer_[i] = toolkit::get_env(kNames[i]);
  }
  // Runs after a failed assertion too, so the outer values come back either way.
  void TearDown() override {
    for (int i = 0; i < 3; ++i) put(kNames[i], outer_[i]);
  }
  void set_all(const Value (&values)[3]) {
    for (int i = 0; i < 3; ++i) put(kNames[i], values[i]);
  }
  static void expect_all(const Value (&values)[3], const std::string& label) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(toolkit::get_env(kNames[i]), values[i]) << kNames[i] << " " << label;
  }

 private:
  Value outer_[3];
};

struct RestoreCase {
  const char* label;
  // nullopt means unset, which is not the same as an empty value; the rows cover both.
  Value before[3];
  std::optional<std::string_view> version;
};

TEST_F(EnvGuardTest, SetsTheThreeVariablesAndRestoresExactlyWhatWasThere) {
  const std::string not_utf8 = "\xff\xfe";
  const RestoreCase cases[] = {
      {"all unset", {std::nullopt, std::nullopt, std::nullopt}, "1.10.10"},
      {"all unset, no version", {std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
      {"plain values", {"/old/home", "/old/root", "0.1.0"}, "1.10.10"},
      {"version removed, then restored", {"/old/home", std::nullopt, "0.1.0"}, std::nullopt},
      {"raw bytes", {not_utf8, "caf\xc3\xa9", not_utf8 + "\x80"}, std::nullopt},
      {"empty values", {"", "", ""}, "1.10.10"},
  };
  for (const auto& c : cases) {
    set_all(c.before);
    {
      toolkit::EnvGuard guard(settings("/sandbox/home", "/sandbox/root", c.version));
      expect_all({"/sandbox/home", "/sandbox/root", c.version ? Value(std::string(*c.version)) : std::nullopt},
                 c.label);
    }
    expect_all(c.before, c.label);
  }
}

TEST_F(EnvGuardTest, RestoreIgnoresWhatHappenedInBetween) {
  set_all({"/old/home", std::nullopt, "0.1.0"});
  {
    toolkit::EnvGuard guard(settings("/sandbox/home", "/sandbox/root", "1.10.10"));
    // One variable is removed and two are changed behind the guard's back; the values from before
    // the guard must come back whatever is there now.
    toolkit::unset_env("TAV_HOME");
    toolkit::set_env("CLAUDE_PLUGIN_ROOT", "/elsewhere");
    toolkit::set_env("TAV_OVERRIDE_PKG_VERSION", "2.0.0");
  }
  expect_all({"/old/home", std::nullopt, "0.1.0"}, "changed in between");
}

TEST_F(EnvGuardTest, ARefusedChangeLeavesTheEnvironmentAsItWas) {
  set_all({"/old/home", std::nullopt, "0.1.0"});
  // The environment cannot carry a NUL: setting the plug-in root fails after TAV_HOME was set.
  const std::filesystem::path bad_root(std::string("/sandbox/root\0with-nul", 22));
  try {
    // The settings go in order, so /sandbox/home is already set when the second one fails. A
    // constructor that throws gets no destructor call, so the guard has to undo the first change
    // itself before the exception leaves. The explicit length of 22 above carries the NUL and the
    // 8 characters after it.
    toolkit::EnvGuard guard(settings("/sandbox/home", bad_root.native(), "1.10.10"));
    ADD_FAILURE() << "the guard accepted a NUL";
  } catch (const toolkit::Failure& failure) {
    EXPECT_STREQ(failure.message(), "Invalid argument (os error 22)");
  }
  expect_all({"/old/home", std::nullopt, "0.1.0"}, "after a refused change");
}

TEST_F(EnvGuardTest, RawAccessReportsTheSystemsError) {
  EXPECT_THROW(
      {
        try {
          toolkit::set_env("BAD=NAME", "x");
        } catch (const toolkit::Failure& failure) {
          EXPECT_STREQ(failure.message(), "Invalid argument (os error 22)");
          // Rethrown so that EXPECT_THROW still sees the exception after its text was checked.
          throw;
        }
      },
      toolkit::Failure);
  EXPECT_THROW(toolkit::unset_env(""), toolkit::Failure);
  EXPECT_EQ(toolkit::get_env("VC_SURELY_NEVER_SET_VARIABLE"), std::nullopt);
}

}  // namespace
