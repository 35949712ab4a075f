/*
 * Feeds pieces of bytes to one OpenSSL SHA-256 context and folds the start of the result into a
 * number.
 */
#include "robustness/frame/content_digest.h"

#include <array>
#include <new>

namespace robustness {

ContentDigest::ContentDigest() : context_(EVP_MD_CTX_new()) {
  // If this throws, the member already built still frees its context.
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

// Nothing marks where a piece ends: "ab" then "c" gives the digest of "abc".
void ContentDigest::add(std::string_view bytes) { EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()); }

void ContentDigest::add(std::uint64_t number) {
  std::array<char, 8> bytes{};
  // Shifts make the bytes the same on every machine: 258 goes in as 2, 1 and six zeros.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xff);
  add(std::string_view(bytes.data(), bytes.size()));
}

std::uint64_t ContentDigest::value() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> full{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_.get(), full.data(), &length);
  std::uint64_t cut = 0;
  for (std::size_t i = 0; i < 8; ++i) cut |= static_cast<std::uint64_t>(full[i]) << (8 * i);
  return cut;
}

std::uint64_t digest_of(std::string_view bytes) {
  ContentDigest digest;
  digest.add(bytes);
  return digest.value();
}

}  // namespace robustness
