/*
 * Builds legacy account files for tests: Stored hashes the key phrase with SHA-256 and the iv
 * phrase with MD5, encrypts an already padded text with AES-256-CBC and base64-encodes it.
 * PadMarker and PadZeros make the padded texts, and OpenSSL results are checked with EXPECT, which
 * marks the test failed without stopping it.
 */
#include "support/legacyFiles.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

namespace helperTest {
namespace {

std::string Digest(const std::string& input, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EXPECT_EQ(EVP_Digest(input.data(), input.size(), out, &len, md, nullptr), 1);
  // Raw digest bytes: 32 for SHA-256 and 16 for MD5, the AES-256 key and CBC iv sizes.
  return std::string(reinterpret_cast<char*>(out), len);
}

}  // namespace

std::string Sha256(const std::string& input) {
  return Digest(input, EVP_sha256());
}
std::string Md5(const std::string& input) {
  return Digest(input, EVP_md5());
}

std::string Encrypt(const std::string& plain, const std::string& key, const std::string& iv) {
  EXPECT_EQ(plain.size() % 16, 0u);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(key.data()),
                               reinterpret_cast<const unsigned char*>(iv.data())),
            1);
  // With padding off the final step adds nothing, so the output is exactly plain.size() bytes; the
  // extra 16 are only room.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string out(plain.size() + 16, '\0');
  int len = 0, tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())),
            1);
  EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), o + len, &tail), 1);
  out.resize(static_cast<size_t>(len + tail));
  return out;
}

std::string Base64(const std::string& bytes) {
  // Four characters per started group of three bytes, plus the terminator EVP_EncodeBlock writes:
  // 5 bytes give 8 + 1, trimmed to 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string PadMarker(std::string text) {
  // The marker is always added: "abc" becomes 16 bytes, and a 16-byte text grows to 32.
  text += '\x80';
  while (text.size() % 16) text += '\0';
  return text;
}

std::string PadZeros(std::string text) {
  while (text.empty() || text.size() % 16) text += '\0';
  return text;
}

std::string Stored(const dbHelper::AccountSettings& settings, const std::string& padded) {
  return Base64(Encrypt(padded, Sha256(settings.keyPhrase), Md5(settings.ivPhrase)));
}

}  // namespace helperTest
