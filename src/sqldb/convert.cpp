/*
 * ConvertCell visits the destination's pointer type and Assign decodes the cell into it: plain
 * destinations reject NULL, while optional destinations are reset by it. ToInt, ToFloat and ToBool
 * parse text cells by Go's strconv and driver rules, and their errors are built from GoType, Quote
 * and FormatFloat in the form of Go's messages.
 */
#include "sqldb/convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace sqldb {

namespace {

// Go's %q for the texts in error messages.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Other control bytes and DEL become hex escapes, e.g. byte 0x01 gives \x01; bytes from
        // 0x80 up pass through unchanged.
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// A NULL cell yields an empty string; floats go through FormatFloat, so 0.5 gives "0.5".
std::string AsString(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Int:
      return std::to_string(cell.i);
    case Cell::Kind::Float:
      return FormatFloat(cell.f);
    case Cell::Kind::Text:
      return std::string(cell.text);
    case Cell::Kind::Null:
      break;
  }
  return {};
}

// Both Text and Null cells are named "string" in error texts.
const char* GoType(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Int:
      return "int64";
    case Cell::Kind::Float:
      return "float64";
    default:
      return "string";
  }
}

Error ConversionError(const Cell& cell, const std::string& text, const char* to, const char* why) {
  return std::string("converting driver.Value type ") + GoType(cell) + " (" + Quote(text) + ") to a " + to +
         ": " + why;
}

// The text from_chars should read: without a leading '+', which it does not take; empty when a
// second sign follows.
std::string_view SignedNumber(std::string_view text) {
  // Examples: "+5" gives "5", "-5" stays for from_chars to read, while "+-5" and "++5" give an
  // empty view and so a syntax error.
  bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (!text.empty() && (text.front() == '+' || (plus && text.front() == '-'))) return {};
  return text;
}

// Decimal integer text with an optional sign, as strconv.ParseInt(s, 10, 64).
Error ToInt(const Cell& cell, int64_t& out) {
  if (cell.kind == Cell::Kind::Int) {
    out = cell.i;
    return std::nullopt;
  }
  std::string text = AsString(cell);
  std::string_view digits = SignedNumber(text);
  // An empty cell or a lone "+" fails here, before any parse.
  if (digits.empty()) return ConversionError(cell, text, "int64", "invalid syntax");
  int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Trailing text such as "12abc" stops from_chars early and counts as a syntax error.
  if (end != digits.data() + digits.size()) return ConversionError(cell, text, "int64", "invalid syntax");
  // "99999999999999999999" is read to its end but overflows, so it reports a range error rather
  // than a syntax error.
  if (ec == std::errc::result_out_of_range) return ConversionError(cell, text, "int64", "value out of range");
  if (ec != std::errc()) return ConversionError(cell, text, "int64", "invalid syntax");
  out = value;
  return std::nullopt;
}

Error ToFloat(const Cell& cell, double& out) {
  if (cell.kind == Cell::Kind::Float) {
    out = cell.f;
    return std::nullopt;
  }
  if (cell.kind == Cell::Kind::Int) {
    // Integers above 2^53 may lose precision in this cast.
    out = static_cast<double>(cell.i);
    return std::nullopt;
  }
  std::string text = AsString(cell);
  std::string_view digits = SignedNumber(text);
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The empty check comes after the parse but in the same condition, so an empty view still
  // reports invalid syntax.
  if (digits.empty() || end != digits.data() + digits.size() || ec == std::errc::invalid_argument) {
    return ConversionError(cell, text, "float64", "invalid syntax");
  }
  if (ec == std::errc::result_out_of_range)
    return ConversionError(cell, text, "float64", "value out of range");
  out = value;
  return std::nullopt;
}

// What database/sql's driver.Bool accepts.
Error ToBool(const Cell& cell, bool& out) {
  // Only 0 and 1 convert; 2 gives "couldn't convert 2 into type bool", and any float cell is
  // rejected.
  if (cell.kind == Cell::Kind::Int) {
    if (cell.i == 0 || cell.i == 1) {
      out = cell.i == 1;
      return std::nullopt;
    }
    return "sql/driver: couldn't convert " + std::to_string(cell.i) + " into type bool";
  }
  if (cell.kind == Cell::Kind::Float) {
    return "sql/driver: couldn't convert " + FormatFloat(cell.f) + " (float64) into type bool";
  }
  // NULL cells never reach here through Assign, which handles them first.
  std::string_view t = cell.text;
  if (t == "1" || t == "t" || t == "T" || t == "TRUE" || t == "true" || t == "True") {
    out = true;
  } else if (t == "0" || t == "f" || t == "F" || t == "FALSE" || t == "false" || t == "False") {
    out = false;
  } else {
    return "sql/driver: couldn't convert " + Quote(t) + " into type bool";
  }
  return std::nullopt;
}

template <class T>
Error ToValue(const Cell& cell, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    // Any kind converts to a string, so the int 42 becomes "42".
    out = AsString(cell);
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return ToInt(cell, out);
  } else if constexpr (std::is_same_v<T, double>) {
    return ToFloat(cell, out);
  } else {
    // Any other T takes the bool path.
    return ToBool(cell, out);
  }
}

template <class T>
const char* KindName() {
  if constexpr (std::is_same_v<T, std::string>) return "string";
  if constexpr (std::is_same_v<T, int64_t>) return "int64";
  if constexpr (std::is_same_v<T, double>) return "float64";
  return "bool";
}

template <class T>
Error Assign(const Cell& cell, T* dest) {
  // For example, NULL into an int64 gives "converting NULL to int64 is unsupported".
  if (cell.kind == Cell::Kind::Null) {
    return std::string("converting NULL to ") + KindName<T>() + " is unsupported";
  }
  return ToValue(cell, *dest);
}

template <class T>
Error Assign(const Cell& cell, std::optional<T>* dest) {
  if (cell.kind == Cell::Kind::Null) {
    dest->reset();
    return std::nullopt;
  }
  // Decoding into a temporary leaves the optional untouched when conversion fails.
  T value{};
  if (Error err = ToValue(cell, value)) return err;
  *dest = std::move(value);
  return std::nullopt;
}

}  // namespace

std::string FormatFloat(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  char buf[64];
  // The shortest scientific form decides the exponent: 1234567.0 gives "1.234567e+06" (exponent 6,
  // kept), 0.5 gives "5e-01" (exponent -1, so the fixed form "0.5" is returned instead).
  auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view text(buf, sci.ptr - buf);
  int exponent = 0;
  std::string_view expText = text.substr(text.find('e') + 1);
  // from_chars does not accept a leading '+', so it is dropped before reading the exponent.
  if (expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  // Go's shortest 'g' form takes the exponent notation below 1e-4 and from 1e+06 on.
  if (exponent < -4 || exponent >= 6) return std::string(text);
  auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, fixed.ptr - buf);
}

std::string ScanError(size_t index, std::string_view name, const std::string& why) {
  return "sql: Scan error on column index " + std::to_string(index) + ", name " + Quote(name) + ": " + why;
}

Error ConvertCell(const Cell& cell, const Dest& dest) {
  // The visit picks the Assign overload for the pointer type held in dest.
  return std::visit([&](auto* d) { return Assign(cell, d); }, dest);
}

}  // namespace sqldb
