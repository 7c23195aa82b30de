/*
 * Loads source text into a document, then checks the listing lines kept and the source line total.
 */
#include "listing/BrevoliDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
CBrevoliDoc Load(std::string_view bytes)
{
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText(bytes));
    return doc;
}
} // namespace

TEST(BrevoliDocLoad, WorkedExample)
{
    const std::string file = "// demo\n"
                             "\n"
                             "  \t\n"
                             "\tint x;  \n"
                             "    ////  \n"
                             "\n"
                             "//--\n"
                             "hidden\tcode\n"
                             "////\n"
                             "  //++\n"
                             "\n"
                             "\n"
                             "a\tb\n"
                             "ab\tc\n"
                             "\n"
                             "\n";
    CBrevoliDoc doc = Load(file);
    // Tabs advance to four-column stops, so b and c both land in column 5. Blank runs shrink to at
    // most one line, and the //-- to //++ block leaves a single marker.
    const std::vector<std::string> expected = {
        "// demo", "", "    int x;", "////", "//-- Brevoli : Portion non imprimée...", "", "a   b",
        "ab  c"};
    EXPECT_EQ(doc.m_lines.ToVector(), expected);
    // Counts lines as read, including the hidden and dropped ones, hence 16 against 8 kept.
    EXPECT_EQ(doc.m_nTotalLines, 16);
}
