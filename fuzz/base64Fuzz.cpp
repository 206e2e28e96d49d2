// The legacy account file's values: base64 decoding of any text, and AES-256-CBC decryption of
// any ciphertext with the trimming of padding and unreadable characters at both ends.
// Properties: decoded bytes re-encode to a text that decodes completely to the same bytes; a
// text encrypted with either padding of the legacy platform comes back unchanged; whatever the
// ciphertext, the result starts and ends with a readable character.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "dbHelper/oldUsersGateway.h"
#include "fuzzCheck.h"

namespace {

std::string Base64Encode(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string Encrypt(const std::string& plain, const std::string& key, const std::string& iv) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(plain.size() + 16, '\0');
  int len = 0, tail = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()));
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                    reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &tail);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(len + tail));
  return out;
}

// The bytes of the first and of the last character of a non-empty text.
std::string FirstChar(const std::string& s) {
  auto b = static_cast<unsigned char>(s[0]);
  size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return s.substr(0, len);
}
std::string LastChar(const std::string& s) {
  size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return s.substr(start);
}
bool Readable(const std::string& c) {
  return fuzz::IsUtf8(c) && c != "\xEF\xBF\xBD";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string key = in.ConsumeBytesAsString(32), iv = in.ConsumeBytesAsString(16);
  key.resize(32, 'k');
  iv.resize(16, 'v');
  bool zeroPadding = in.ConsumeBool();
  std::string text = in.ConsumeRemainingBytesAsString();

  // Any text as base64.
  bool complete = false;
  std::string bytes = dbHelper::Base64Decode(text, &complete);
  bool again = false;
  FUZZ_CHECK(dbHelper::Base64Decode(Base64Encode(bytes), &again) == bytes && again, "base64 round trip");

  // The decoded bytes as a ciphertext (whole blocks only).
  bytes.resize(bytes.size() / 16 * 16);
  std::string plain = dbHelper::ase256decode(bytes, key, iv);
  if (!plain.empty()) {
    FUZZ_CHECK(Readable(FirstChar(plain)) && Readable(LastChar(plain)),
               "unreadable character left at an end");
  }

  // The text as a stored login: readable ends, padded as the legacy platform pads.
  if (!text.empty() && fuzz::IsUtf8(text) && text.front() != '\0' && text.back() != '\0' &&
      Readable(FirstChar(text)) && Readable(LastChar(text))) {
    std::string padded = text;
    if (!zeroPadding) padded += '\x80';
    padded.resize((padded.size() + 15) / 16 * 16, '\0');
    std::string stored = Base64Encode(Encrypt(padded, key, iv));
    std::string back = dbHelper::ase256decode(dbHelper::Base64Decode(stored), key, iv);
    FUZZ_CHECK(back == text, "an encrypted login does not come back");
  }
  return 0;
}
