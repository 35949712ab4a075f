#pragma once
// Text made safe for an XML 1.0 document, as character data or as an
// attribute value: markup characters become entities, characters that XML
// cannot carry are replaced (controls other than tab, line feed and carriage
// return by \u{XX}; U+FFFE and U+FFFF by U+FFFD), and bytes that are not
// well-formed UTF-8 become U+FFFD, one per maximal ill-formed subsequence.
// Tab, line feed and carriage return are written as character references so
// that attribute values keep them.

#include <string>
#include <string_view>

namespace suite {

std::string xml_escape(std::string_view text);

}  // namespace suite
