#pragma once
// CLI11, without the start-up cost that its <iostream> brings along.
//
// With libstdc++ (GCC 12) every file that includes <iostream> holds a static
// std::ios_base::Init, which builds the eight standard streams and the
// classic locale before main: for every command line, the Stop hook's too,
// where that was 40% of the quiet path's instructions. CLI11 needs the
// header only for the declarations of std::cout and std::cerr, so this
// header makes those declarations itself and marks <iostream> as included.
// Whoever parses a command line with it must first construct a
// std::ios_base::Init (the standard's way to have the streams set up), and
// hold it while the streams are in use.

#include <istream>
#include <ostream>

#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
#define _GLIBCXX_IOSTREAM 1
namespace std {
extern istream cin;
extern ostream cout;
extern ostream cerr;
extern ostream clog;
}  // namespace std
#endif

#include <CLI/CLI.hpp>
