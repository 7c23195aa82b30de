/*
 * Checks that decoding a byte file name to a QString and encoding it back yields the same bytes,
 * even for malformed UTF-8, while the display form shows U+FFFD instead.
 */
#include "ui/platform/FileName.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileName, BytesThatAreNotUtf8SurviveTheRoundTrip)
{
    for (const std::string& strName :
         {std::string("/tmp/plain.cpp"), std::string("/tmp/caf\xc3\xa9.cpp"),
          std::string("/tmp/bad\xff\xfe.cpp"), std::string("/tmp/\xe2\x82.cpp"),
          std::string("/tmp/\xf0\x9f\x98\x80 \xed\xa0\x80.cpp"), std::string("\xc0\xaf")})
    {
        EXPECT_EQ(EncodeFileName(DecodeFileName(strName)), strName);
    }
    EXPECT_EQ(DecodeFileName("caf\xc3\xa9"), QStringLiteral("café"));
    EXPECT_EQ(DisplayFileName("bad\xff"), QStringLiteral("bad\uFFFD"));
}
