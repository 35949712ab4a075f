#include "suite/xml_escape.h"

#include "toolkit/code_points.h"
#include "toolkit/escape_sequence.h"

namespace suite {

namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";

// The five entities, and character references for the white space an
// attribute would otherwise fold.
constexpr toolkit::NamedEscape kReferences[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
    {'\t', "&#9;"}, {'\n', "&#10;"}, {'\r', "&#13;"},
};

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  toolkit::for_each_code_point(text, [&out](UChar32 c, std::string_view piece) {
    if (c < 0 || c == 0xfffd || c == 0xfffe || c == 0xffff) {
      // One U+FFFD for each maximal ill-formed subsequence; U+FFFE and U+FFFF
      // are no XML characters.
      out += kReplacement;
    } else if (c < 0x80) {
      toolkit::append_escaped(out, static_cast<unsigned char>(c), kReferences);
    } else {
      out += piece;
    }
  });
  return out;
}

}  // namespace suite
