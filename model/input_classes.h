#pragma once
// The kinds of input an example holds, read from its data alone (never
// from how the generator drew it), so that a run can say how often each
// kind was tried and a test can hold the generator to drawing every one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/home.h"
#include "model/json_reading.h"

namespace model {

// An example, with what several classes read of it read once: a dozen ask
// for the sentinel's strict reading, and a sentinel may be 64 KB and more.
struct ClassFacts {
  explicit ClassFacts(const Example& e) : example(e) {}
  const Example& example;

  // The sentinel of a home made, as a strict reader reads it (absent
  // without one or where it reads none); its version where that is a
  // string; how that ranks beside the first turn's own, where both are
  // versions.
  const std::optional<TopObject>& sentinel_object() const;
  std::optional<std::string> sentinel_version() const;
  std::optional<int> sentinel_rank() const;

 private:
  mutable std::optional<std::optional<TopObject>> sentinel_;
};

// A class tells from the example alone, or from its facts.
struct InputClass {
  InputClass(std::string_view n, bool (*test)(const Example&)) : name(n), of_example(test) {}
  InputClass(std::string_view n, bool (*test)(const ClassFacts&)) : name(n), of_facts(test) {}
  bool holds(const ClassFacts& facts) const;

  std::string_view name;
  bool (*of_example)(const Example&) = nullptr;
  bool (*of_facts)(const ClassFacts&) = nullptr;
};

// Every class, in the order a count prints them.
const std::vector<InputClass>& input_classes();

// The names of the classes `example` holds, in table order.
std::vector<std::string_view> classes_of(const Example& example);

// How many examples of a run held each class.
class ClassCounts {
 public:
  ClassCounts();
  void add(const Example& example);
  std::size_t count(std::string_view name) const;
  // "input classes drawn: home_not_made 19, no_sentinel 41, ...", each
  // line at most `width` bytes, every class named, 0 included.
  std::string text(std::size_t width = 100) const;

 private:
  std::vector<std::size_t> counts_;
};

}  // namespace model
