#pragma once
// Test-only: a JUnit report as a real XML parser (expat) sees it.

#include <expat.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness_test {

// The report as a parser sees it: each element with its attributes, and the
// text inside each <failure>.
struct JunitDocument {
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> elements;
  std::vector<std::string> failure_texts;
  bool in_failure = false;
};

inline std::optional<JunitDocument> parse_xml(const std::string& xml) {
  JunitDocument doc;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), &XML_ParserFree);
  XML_SetUserData(parser.get(), &doc);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& d = *static_cast<JunitDocument*>(data);
        std::map<std::string, std::string> map;
        for (int i = 0; attributes[i] != nullptr; i += 2) map[attributes[i]] = attributes[i + 1];
        d.elements.emplace_back(name, std::move(map));
        d.in_failure = std::string(name) == "failure";
        if (d.in_failure) d.failure_texts.emplace_back();
      },
      [](void* data, const XML_Char*) { static_cast<JunitDocument*>(data)->in_failure = false; });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
    auto& d = *static_cast<JunitDocument*>(data);
    if (d.in_failure) d.failure_texts.back().append(text, static_cast<std::size_t>(length));
  });
  if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK) return std::nullopt;
  return doc;
}

}  // namespace harness_test
