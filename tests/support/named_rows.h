#pragma once
// Test-only: the rows of a parameterised test, each named by its `name`
// member. The name is what GoogleTest lists, filters on and prints where a
// row fails (never the row's bytes), and what CTest calls each instance.
//
//   struct DecodeCase { const char* name; std::string bytes, expected; };
//   using DecodeTest = test_support::NamedRows<DecodeCase>;
//   INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, testing::Values(...), test_support::row_name);
//
// with `using test_support::PrintTo;` beside the row's type, where
// GoogleTest looks for a printer.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace test_support {

template <class Row>
concept NamedRow = requires(const Row& row) {
  { row.name } -> std::convertible_to<std::string_view>;
};

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

template <NamedRow Row>
class NamedRows : public testing::TestWithParam<Row> {};

// A row of a table for a function from text to text: the text it is given
// and the one it must return.
struct TextRow {
  const char* name;
  std::string text;
  std::string expected;
};

// The last argument of INSTANTIATE_TEST_SUITE_P: each instance is its row's name.
inline constexpr auto row_name = [](const auto& info) { return std::string(info.param.name); };

}  // namespace test_support
