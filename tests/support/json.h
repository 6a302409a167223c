// A small JSON reader for the tests: the inspect tool's --json output, parsed
// so that a test looks at values, not at spacing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvanex::testing {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind Type = Kind::Null;
  bool Bool = false;
  double Number = 0;
  std::string String;
  std::vector<JsonValue> Items;                            // an array's
  std::vector<std::pair<std::string, JsonValue>> Members;  // an object's, in order

  bool IsNull() const { return Type == Kind::Null; }
  /// The member `key` of an object; a test failure (an exception) when absent.
  const JsonValue& operator[](const std::string& key) const;
  /// Item i of an array; an exception when out of range.
  const JsonValue& operator[](std::size_t i) const;
  bool Has(const std::string& key) const;
  std::int64_t Int() const { return static_cast<std::int64_t>(Number); }
};

/// Parses the whole text as one JSON value; throws std::runtime_error, with
/// the offset, when it is not JSON.
JsonValue ParseJson(const std::string& text);

}  // namespace orvanex::testing
