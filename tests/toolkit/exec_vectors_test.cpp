/*
 * Checks how the environment and the argument list for a new process are built. Changes are laid
 * over the current environment without altering it, and text that a C string cannot carry gives no
 * list at all. Entries are looked up by membership, so their order does not matter.
 */
#include "toolkit/exec_vectors.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/environment.h"

namespace {

bool holds(const std::vector<std::string>& entries, const std::string& entry) {
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

bool names(const std::vector<std::string>& entries, const std::string& name) {
  // The match at position 0 includes the "=", so the name VC_KIT_SET does not match an entry such
  // as VC_KIT_SETTING=x.
  return std::any_of(entries.begin(), entries.end(), [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
}

TEST(ExecVectors, ChangesApplyToTheEnvironmentAsItIsAndALaterChangeOfANameWins) {
  ASSERT_EQ(::setenv("VC_KIT_KEPT", "kept", 1), 0);
  ASSERT_EQ(::setenv("VC_KIT_REMOVED", "gone", 1), 0);
  const auto entries = toolkit::environment_with({{"VC_KIT_REMOVED", std::nullopt}, {"VC_KIT_SET", "new"}});
  ::unsetenv("VC_KIT_KEPT");
  ::unsetenv("VC_KIT_REMOVED");
  ASSERT_TRUE(entries);
  EXPECT_TRUE(holds(*entries, "VC_KIT_KEPT=kept"));
  EXPECT_FALSE(names(*entries, "VC_KIT_REMOVED"));
  EXPECT_TRUE(holds(*entries, "VC_KIT_SET=new"));
  EXPECT_EQ(toolkit::get_env("VC_KIT_SET"), std::nullopt);  // this process's own is untouched
}

TEST(ExecVectors, WhatNoCStringCanCarryGivesNoVector) {
  // The explicit length 3 keeps the NUL and the "b"; without it the string would end after "a".
  const std::string with_nul("a\0b", 3);
  const toolkit::EnvChanges refused[] = {{{"", "x"}}, {{"A=B", "x"}}, {{with_nul, "x"}}, {{"NAME", with_nul}}};
  for (const auto& changes : refused) EXPECT_EQ(toolkit::environment_with(changes), std::nullopt) << changes[0].first;
  EXPECT_EQ(toolkit::argument_vector("/bin/true", {with_nul}), std::nullopt);
  EXPECT_EQ(toolkit::argument_vector("/bin/true", {"x"}), (std::vector<std::string>{"/bin/true", "x"}));
}

}  // namespace
