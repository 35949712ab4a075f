/*
 * Checks a version-change block's text by plain substring search, without an XML parser, and takes
 * the two versions and the step count out of it. The checks run in a fixed order and the first
 * that fails ends the reading with its words in `fault`, so a text with several flaws reports just
 * one. The versions are taken as text, and only the step count is parsed.
 */
#include "model/block.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <vector>

#include "model/block_pieces.h"

namespace model {

namespace {

// Written in lower case because it is sought in the lowered body, and left without its closing
// bracket so that more attributes may follow.
constexpr std::string_view kEnvelope = "<event type=\"init_signoff\"";

// Goes by the order of the list, not of the body: pieces standing in another order still pass.
std::optional<std::string_view> first_missing(std::string_view body, std::span<const std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (body.find(piece) == std::string_view::npos) return piece;
  }
  return std::nullopt;
}

// Every value of the element `name`; absent when one is not closed.
std::optional<std::vector<std::string>> element_values(std::string_view body, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  std::vector<std::string> values;
  for (std::size_t at = body.find(open); at != std::string_view::npos; at = body.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    const std::size_t end = body.find(close, start);
    // One unclosed element discards the values already found, which single_value then reports like
    // a missing element.
    if (end == std::string_view::npos) return std::nullopt;
    values.emplace_back(body.substr(start, end - start));
  }
  return values;
}

// The one value all of the element's occurrences agree on.
std::optional<std::string> single_value(std::string_view body, std::string_view name, std::string& fault) {
  const auto values = element_values(body, name);
  if (!values || values->empty()) {
    fault = "no <" + std::string(name) + "> element";
    return std::nullopt;
  }
  if (std::any_of(values->begin(), values->end(), [&](const std::string& v) { return v != values->front(); })) {
    fault = "<" + std::string(name) + "> elements that disagree";
    return std::nullopt;
  }
  return values->front();
}

// ASCII letters only, whatever the locale; the bytes of other characters stay as they are.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  return out;
}

}  // namespace

BlockRead read_block(std::string_view body) {
  BlockRead read;
  const auto fail = [&](std::string fault) {
    read.fault = std::move(fault);
    return read;
  };
  std::optional<std::string_view> missing = first_missing(body, kBlockEnvelope);
  if (!missing) missing = first_missing(body, kBlockOffer);
  if (missing) return fail("no " + std::string(*missing));
  for (std::string_view placeholder : kBlockPlaceholders) {
    if (body.find(placeholder) != std::string_view::npos) return fail("the placeholder " + std::string(placeholder));
  }
  if (lowered(body).find(kEnvelope) != std::string::npos) return fail("the init_signoff envelope");
  std::string fault;
  const auto old_version = single_value(body, "old", fault);
  if (!old_version) return fail(fault);
  const auto new_version = single_value(body, "new", fault);
  if (!new_version) return fail(fault);
  const auto steps = single_value(body, "step_count", fault);
  if (!steps) return fail(fault);
  std::uint64_t count = 0;
  const char* end = steps->data() + steps->size();
  const auto [stop, error] = std::from_chars(steps->data(), end, count);
  // from_chars stops quietly at the first non-digit, so "5 steps" parses as 5 and only `stop !=
  // end` refuses it; "05" falls to the leading zero, and a number beyond 64 bits to `error`.
  if (steps->empty() || error != std::errc() || stop != end || (*steps)[0] == '0' || count == 0) {
    return fail("the step count \"" + *steps + "\", not a whole number from 1");
  }
  // Filled only once every check has passed, so a faulty read carries empty versions and 0 steps.
  read.old_version = *old_version;
  read.new_version = *new_version;
  read.steps = count;
  return read;
}

}  // namespace model
