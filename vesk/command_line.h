#pragma once
// Every command line but a plain `vesk hook-idle`, parsed with CLI11:
//
//   vesk hook-idle [EXTRA...]     the Stop hook; extra arguments a newer host
//                                 may add are ignored
//   vesk version-remind VERSION   record VERSION as last seen
//   vesk --help | --version
//
// A missing or unknown command and a missing VERSION are CLI11's usage
// errors: its message on standard error and its exit status.

namespace vesk {

// The exit status of the whole command.
int run_command_line(int argc, char** argv);

}  // namespace vesk
