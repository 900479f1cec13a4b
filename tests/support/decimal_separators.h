// The decimal separators the number conversions are tested under, and
// expected texts written once for all of them.
#ifndef TORVALIN_TESTS_SUPPORT_DECIMAL_SEPARATORS_H_
#define TORVALIN_TESTS_SUPPORT_DECIMAL_SEPARATORS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace torvalin::testing {

// The comma, the point, and the Arabic separator, which takes two bytes in
// UTF-8 and so shows where a separator is taken for a single char.
inline constexpr const char* kDecimalSeparators[] = {",", ".", "\xD9\xAB"};

// The name of a test parameterised over kDecimalSeparators.
inline std::string SeparatorName(
    const ::testing::TestParamInfo<const char*>& info) {
  return info.index == 0 ? "Comma" : info.index == 1 ? "Point" : "Arabic";
}

// |text| with every |placeholder| in it replaced by |separator|, so that one
// table of cases serves every separator.
inline std::string WithSeparator(std::string_view text,
                                 std::string_view separator,
                                 char placeholder = '#') {
  std::string result;
  for (char c : text) {
    if (c == placeholder) {
      result += separator;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace torvalin::testing

#endif  // TORVALIN_TESTS_SUPPORT_DECIMAL_SEPARATORS_H_
