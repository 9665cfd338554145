#include <gtest/gtest.h>

#include "check/UrlCanonicalizer.h"

namespace tarnwick {
namespace {

TEST(UrlCanonicalizer, EscapesUnsafeCharactersAndDecodesEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://Example.COM/a b/c", "http://Example.COM/a%20b/c"},
      {"http://host.com/%41%2F%3F?q=%26x#frag", "http://host.com/A/??q=&x#frag"},
      {"http://host.com/<script>\"x\"</script>", "http://host.com/%3Cscript%3E%22x%22%3C/script%3E"},
      {"http://host.com/a{b}|c^d[e]`f", "http://host.com/a%7Bb%7D%7Cc%5Ed%5Be%5D%60f"},
      {"http://host.com/%3c%3E", "http://host.com/%3C%3E"},         // decoded, then escaped again
      {"http://host.com/%23x%5Cy%25z", "http://host.com/#x\\y%z"},  // these stay decoded
      {"http://host.com/%zz%4", "http://host.com/%zz%4"},           // broken escapes stay
      {"http://host.com/a%2520b", "http://host.com/a%20b"},         // one layer only
      {"http://host.com/\x01\x7f\xe9", "http://host.com/%01%7F%E9"},
      {"http://host.com/a\tb", "http://host.com/ab"},
      {"http://host.com/a%00b", "http://host.com/a"},  // a decoded NUL ends the URL
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(CanonicalizeUrl(input), expected) << input;
}

TEST(UrlCanonicalizer, KeepsQueryFragmentDotsCaseAndOpaqueForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://host.com/x?y=<z> w#<a> b", "http://host.com/x?y=<z> w#<a> b"},
      {"http://host.com/a?%20b#%20c", "http://host.com/a? b# c"},
      {"HTTP://example.com/./a/../b/", "HTTP://example.com/./a/../b/"},
      {"http://example.com\\a\\b", "http://example.com/a/b"},
      {"http://host.com", "http://host.com/"},
      {"http://host.com:8080?x", "http://host.com:8080?x"},
      {"http://user:pass@host.com:80/p", "http://user:pass@host.com:80/p"},
      {"mailto:a b@c", "mailto:a%20b@c"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"host.com/a b", "host.com/a%20b"},
      {"ttp://host.com/x", "ttp://host.com/x"},
      {"http://[::1]/x y", "http://%5B::1%5D/x%20y"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(CanonicalizeUrl(input), expected) << input;
}

TEST(UrlCanonicalizer, AResultLongerThanTheBufferFails) {
  EXPECT_TRUE(CanonicalizeUrl("http://host.com/" + std::string(8000, 'a')).has_value());
  EXPECT_FALSE(CanonicalizeUrl("http://host.com/" + std::string(3000, ' ')).has_value());  // 3 bytes each
}

}  // namespace
}  // namespace tarnwick
