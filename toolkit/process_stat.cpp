#include "toolkit/process_stat.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "toolkit/unique_fd.h"

namespace toolkit {

namespace {

template <typename Number>
bool read_number(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<ProcessStat> process_stat(pid_t pid) noexcept {
  char name[32];
  std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid));
  const UniqueFd fd(::open(name, O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  // The name is a few dozen bytes at most, the twenty numbers up to field 22
  // 21 bytes each at most: field 22 always ends within the buffer.
  std::array<char, 1024> buffer{};
  ssize_t length = 0;
  do {
    length = ::read(fd.get(), buffer.data(), buffer.size());
  } while (length < 0 && errno == EINTR);
  if (length <= 0) return std::nullopt;
  const std::string_view line(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  // Fields 3 (the state) to 22, each after one blank.
  std::array<std::string_view, 20> fields{};
  std::size_t at = name_end + 1;
  for (std::string_view& field : fields) {
    if (at >= line.size() || line[at] != ' ') return std::nullopt;
    const std::size_t end = std::min(line.find(' ', at + 1), line.size());
    field = line.substr(at + 1, end - at - 1);
    at = end;
  }
  ProcessStat stat;
  if (fields[0].size() != 1 || !read_number(fields[1], stat.parent) || !read_number(fields[19], stat.start_time)) {
    return std::nullopt;
  }
  stat.state = fields[0].front();
  return stat;
}

}  // namespace toolkit
