/*
 * Checks query parameters, percent escapes and header lookup on plain HttpRequest and HttpResponse
 * values, with no server or socket involved.
 */
#include "http_message.h"

#include <gtest/gtest.h>

namespace vs_server {
namespace {

TEST(HttpMessage, QueryParametersAreDecodedAndAbsentOnesAreNull) {
  HttpRequest req;
  // "flag" has no "=" and counts as present but empty, while "%zz" cannot be decoded and so reads
  // like an absent name.
  req.query = "start=10&name=a%20b+c&flag&bad=%zz&start=99";
  EXPECT_EQ(req.Param("start"), "10");  // the first of two
  EXPECT_EQ(req.Param("name"), "a b c");
  EXPECT_EQ(req.Param("flag"), "");
  EXPECT_EQ(req.Param("bad"), std::nullopt);
  EXPECT_EQ(req.Param("missing"), std::nullopt);
}

TEST(HttpMessage, PercentDecodeRefusesTruncatedAndNonHexEscapes) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"%41%62", "Ab"},      {"%4", std::nullopt}, {"%", std::nullopt},
      {"%g1", std::nullopt}, {"a+b", "a b"},       {"%00x", std::string("\0x", 2)},
  };
  // The second argument decides about "+": true turns it into a space, false keeps it. "%00x" must
  // give two bytes, so a NUL does not end the text.
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.text, true), c.want) << c.text;
  EXPECT_EQ(PercentDecode("a+b", false), "a+b");
}

TEST(HttpMessage, HeadersAreFoundByLowerCaseNameAndSetHeaderReplaces) {
  HttpRequest req;
  req.headers = {{"if-match", "\"3\""}, {"if-match", "\"4\""}};
  ASSERT_NE(req.Header("if-match"), nullptr);
  EXPECT_EQ(*req.Header("if-match"), "\"3\"");
  EXPECT_EQ(req.Header("etag"), nullptr);

  HttpResponse res;
  res.SetHeader("Retry-After", "1");
  // The name matches whatever its case, so this overwrites the first value instead of adding a
  // second header.
  res.SetHeader("retry-after", "2");
  ASSERT_EQ(res.headers.size(), 1u);
  EXPECT_EQ(res.headers[0].second, "2");
}

}  // namespace
}  // namespace vs_server
