// Legacy account files written the way the legacy platform wrote them: AES-256-CBC under
// SHA-256(key phrase) and MD5(iv phrase), no cipher padding, base64.
#pragma once

#include <string>

#include "dbHelper/oldUsersGateway.h"

namespace helperTest {

std::string Sha256(const std::string& input);
std::string Md5(const std::string& input);
// AES-256-CBC of a plaintext that is already a whole number of blocks.
std::string Encrypt(const std::string& plain, const std::string& key, const std::string& iv);
std::string Base64(const std::string& bytes);

// Text padded to a whole number of blocks with 0x80 and zeros, or with zeros alone.
std::string PadMarker(std::string text);
std::string PadZeros(std::string text);

// The stored form of a padded plaintext under the settings' phrases.
std::string Stored(const dbHelper::AccountSettings& settings, const std::string& padded);

}  // namespace helperTest
