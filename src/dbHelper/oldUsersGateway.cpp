// Readers of the legacy account files; hashing and AES through OpenSSL.
#include "dbHelper/oldUsersGateway.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "environment/ini.h"

namespace dbHelper {
namespace {

constexpr size_t kBlock = 16;
constexpr size_t kKeySize = 32;

std::string Digest(const std::string& input, const EVP_MD* md) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &len, md, nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(digest), len);
}

std::string LowerHex(const std::string& bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
  return out;
}

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence that starts at s[pos] and is not U+FFFD, or 0 when the
// bytes there are no such character (invalid, overlong, surrogate, beyond U+10FFFF, cut short).
size_t KeptCharAt(std::string_view s, size_t pos) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char lead = b(0);
  size_t len;
  char32_t cp;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    if (!IsContinuation(b(i))) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFD) return 0;
  return len;
}

// Whether the text ends with a character to keep: the last character is the one that starts at
// the nearest lead byte within four bytes of the end and reaches exactly to the end.
bool EndsWithKeptChar(std::string_view s) {
  for (size_t k = 1; k <= 4 && k <= s.size(); ++k) {
    if (IsContinuation(static_cast<unsigned char>(s[s.size() - k]))) continue;
    return KeptCharAt(s, s.size() - k) == k;
  }
  return false;
}

// A character that is not kept goes one byte at a time, so a broken sequence never takes a
// valid neighbour with it.
std::string_view TrimUnreadable(std::string_view s) {
  while (!s.empty() && !EndsWithKeptChar(s)) s.remove_suffix(1);
  while (!s.empty() && KeptCharAt(s, 0) == 0) s.remove_prefix(1);
  return s;
}

std::string_view TrimZeros(std::string_view s) {
  const size_t first = s.find_first_not_of('\0');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of('\0') - first + 1);
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Account FallbackAccount(const std::string& kind, const AccountSettings& settings) {
  if (kind == "GUEST") return {"guest", settings.guestFallbackPassword, "user"};
  if (kind == "ADMIN") return {"admin", settings.adminFallbackPassword, "admin"};
  return {};
}

// The ciphertext of a stored value, or nullopt when it cannot be decrypted in CBC mode.
std::optional<std::string> Ciphertext(const std::string& value) {
  std::string bytes = Base64Decode(value);
  if (bytes.size() % kBlock != 0) return std::nullopt;
  return bytes;
}

}  // namespace

AccountSettings AccountSettingsOf(const environment::Environment& env) {
  return {env.GetAccountKeyPhrase(), env.GetAccountIvPhrase(), env.GetAdminFallbackPassword(),
          env.GetGuestFallbackPassword()};
}

std::string Base64Decode(const std::string& text, bool* complete) {
  std::string out;
  bool ok = true;
  size_t pos = 0;
  while (pos < text.size()) {
    // One group of four symbols gives three bytes; "x=" or "xx==" padding ends the text.
    int values[4];
    size_t symbols = 0;
    while (symbols < 4 && pos + symbols < text.size()) {
      const int v = Base64Value(text[pos + symbols]);
      if (v < 0) break;
      values[symbols++] = v;
    }
    size_t padding = 0;
    if (symbols >= 2 && symbols < 4) {
      while (symbols + padding < 4 && pos + symbols + padding < text.size() &&
             text[pos + symbols + padding] == '=')
        ++padding;
      if (symbols + padding != 4) padding = 0;
    }
    if (symbols + padding != 4) {
      ok = false;
      break;
    }
    const uint32_t group = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) |
                           (symbols > 2 ? uint32_t(values[2]) << 6 : 0) |
                           (symbols > 3 ? uint32_t(values[3]) : 0);
    out += static_cast<char>(group >> 16);
    if (symbols > 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (symbols > 3) out += static_cast<char>(group & 0xFF);
    pos += 4;
    if (padding > 0) {
      ok = pos == text.size();
      break;
    }
  }
  if (complete) *complete = ok;
  return out;
}

std::string ase256decode(const std::string& ciphertext, const std::string& key, const std::string& iv) {
  if (ciphertext.empty() || ciphertext.size() % kBlock != 0 || key.size() != kKeySize || iv.size() != kBlock)
    return {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  if (!ctx) return {};
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v) != 1) return {};
  // The stored texts carry their own padding (0x80 and zeros, or zeros), removed below.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string plain(ciphertext.size() + kBlock, '\0');
  int len = 0;
  int tail = 0;
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  if (EVP_DecryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char*>(ciphertext.data()),
                        static_cast<int>(ciphertext.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) != 1)
    return {};
  plain.resize(static_cast<size_t>(len + tail));
  return std::string(TrimUnreadable(TrimZeros(plain)));
}

Account superAdminGateway(const std::string& path, const std::string& pepper) {
  environment::IniFile file;
  std::string bsId;
  if (file.Load(path).empty()) bsId = file.Get("BASE_STATION", "BS_ID");
  return {"superAdmin", LowerHex(Digest(bsId + pepper, EVP_sha256())).substr(0, 8), "superAdmin"};
}

Account oldUsersGateway(const std::string& kind, const std::string& path, const AccountSettings& settings) {
  environment::IniFile file;
  if (!file.Load(path).empty()) return FallbackAccount(kind, settings);
  const std::string user = file.Get("AUTH", "USER_" + kind);
  const std::string pass = file.Get("AUTH", "PASS_" + kind);
  if (user.empty() || pass.empty()) return FallbackAccount(kind, settings);
  // A value that is not a whole number of blocks cannot be decrypted; the pair falls back as
  // if it were missing rather than yielding a half-read login or password.
  auto userBytes = Ciphertext(user);
  auto passBytes = Ciphertext(pass);
  if (!userBytes || !passBytes) return FallbackAccount(kind, settings);

  const std::string key = Digest(settings.keyPhrase, EVP_sha256());
  const std::string iv = Digest(settings.ivPhrase, EVP_md5());
  std::string role = kind == "GUEST" ? "user" : kind == "ADMIN" ? "admin" : "";
  return {ase256decode(*userBytes, key, iv), ase256decode(*passBytes, key, iv), role};
}

}  // namespace dbHelper
