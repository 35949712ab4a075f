#pragma once
// A digest of bytes given in pieces, so that a file is hashed as it is read
// through a fixed buffer and never held whole: SHA-256 (OpenSSL), cut to
// its first 64 bits, which is plenty to tell a changed file from the same
// one.

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace robustness {

class ContentDigest {
 public:
  ContentDigest();
  void add(std::string_view bytes);
  void add(std::uint64_t number);  // its eight bytes, lowest first
  std::uint64_t value();           // once; the digest takes no more after it

 private:
  struct Free {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

// The digest of one text.
std::uint64_t digest_of(std::string_view bytes);

}  // namespace robustness
