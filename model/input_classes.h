#pragma once
// The kinds of input an example holds, read from its data alone (never
// from how the generator drew it), so that a run can say how often each
// kind was tried and a test can hold the generator to drawing every one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/home.h"

namespace model {

struct InputClass {
  std::string_view name;
  bool (*holds)(const Example&);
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
