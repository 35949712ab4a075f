/*
 * Turns the exception being handled into report text by rethrowing it and letting the order of the
 * handlers pick the wording.
 */
#include "suite/exception_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "toolkit/failure.h"

namespace suite {

namespace {

// The readable name of a type, without the library's inline ABI namespace.
std::string type_name(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free; when it fails, the mangled name is used
  // instead.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const std::string inline_ns = "__cxx11::";
  // Erasing pulls the rest back to `at`, so the search resumes there: std::__cxx11::basic_string
  // becomes std::basic_string.
  for (auto at = name.find(inline_ns); at != std::string::npos; at = name.find(inline_ns, at))
    name.erase(at, inline_ns.size());
  return name;
}

}  // namespace

std::string current_exception_text() {
  try {
    // With no exception being handled, this would call std::terminate.
    throw;
  } catch (const toolkit::Failure& failure) {
    return failure.text();
  } catch (const std::exception& error) {
    return "panicked with " + type_name(typeid(error)) + ": " + error.what();
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    std::string text = "panicked with an unknown exception";
    if (type != nullptr) text += " (" + type_name(*type) + ")";
    return text;
  }
}

}  // namespace suite
