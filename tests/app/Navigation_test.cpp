// The navigation of a PDF job read back: every bookmark, contents entry, index entry and call
// opens the place that prints its target, and every sheet's label reads like its footers, in
// each layout of the pages on the sheets.
#include "app/ExportCommands.h"
#include "app/ListingJob.h"
#include "core/paging/BrevoliLayout.h"
#include "core/settings/ProfileStore.h"
#include "support/pdf/PdfStructure.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kFiles = 3;
constexpr int kFunctions = 6;

std::string FileName(int nFile)
{
    return std::string(1, static_cast<char>('a' + nFile)) + ".c";
}

std::string FunctionName(int nFile, int nFunction)
{
    return std::string(1, static_cast<char>('a' + nFile)) + "_fn" + std::to_string(nFunction);
}

// A C file of functions, each calling one function of the next file once (the last of each
// file none), with the name of another in a comment, in a string and in a prototype, which
// call nothing.
std::string Source(int nFile)
{
    std::string strText =
        "#include <stdio.h>\n\nint " + FunctionName((nFile + 1) % kFiles, 0) + "(int n);\n\n";
    for (int f = 0; f < kFunctions; ++f)
    {
        strText += "int " + FunctionName(nFile, f) + "(int n)\n{\n";
        strText += "    int total = n;\n";
        strText += "    /* not a call: " + FunctionName(nFile, 0) + "(n) */\n";
        strText += "    puts(\"" + FunctionName(nFile, 0) + "(n)\");\n";
        for (int i = 0; i < 8; ++i)
            strText += "    total += " + std::to_string(i) + ";\n";
        if (f + 1 < kFunctions)
            strText += "    total += " + FunctionName((nFile + 1) % kFiles, f) + "(total);\n";
        strText += "    return total;\n}\n\n";
    }
    return strText;
}

struct CNavigationCase
{
    const char* m_szIntent;
    int m_nSheets = 1;
    bool m_bLandscape = false;
    int m_nBinding = BINDING_NONE;
    const char* m_szPages = nullptr; // the pages chosen; null for all
};

void PrintTo(const CNavigationCase& test, std::ostream* pOut)
{
    *pOut << test.m_szIntent;
}

const CNavigationCase kCases[] = {
    {"OneUp"},
    {"TwoUp", 2},
    {"Landscape", 1, true},
    {"InsideBinding", 1, false, BINDING_INSIDE},
    {"TwoUpInsideBindingSomePages", 2, false, BINDING_INSIDE, "1-2"},
};

// Returns the function of the fixture whose call stands in the row, or whose name begins it
// (an entry of the contents or the index); -1 for none.
std::pair<int, int> FunctionOfRow(const std::string& strRow)
{
    for (int nFile = 0; nFile < kFiles; ++nFile)
        for (int f = 0; f < kFunctions; ++f)
        {
            const std::string strName = FunctionName(nFile, f);
            if (strRow.find(strName + "(") != std::string::npos ||
                strRow.starts_with(strName + "."))
                return {nFile, f};
        }
    return {-1, -1};
}

class Navigation : public ::testing::TestWithParam<CNavigationCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const std::string strFolder = m_dir.path().toStdString() + "/projet";
        std::filesystem::create_directory(strFolder);
        for (int nFile = 0; nFile < kFiles; ++nFile)
        {
            const std::string strPath = strFolder + "/" + FileName(nFile);
            std::ofstream(strPath) << Source(nFile);
            m_request.m_files.push_back(strPath);
        }
    }

    // Writes the job's PDF and returns what the structure check read of it.
    CPdfStructure Export()
    {
        const CNavigationCase& test = GetParam();
        m_request.m_pStore = &m_store;
        m_request.m_adjust = [&test](CBrevoliLayout& layout)
        {
            layout.m_settings.m_nLinesPerPage = 30;
            layout.m_settings.m_nBinding = test.m_nBinding;
            layout.m_settings.m_strIdentification = "Équipe de relecture";
        };
        m_request.m_paper.m_nSheets = test.m_nSheets;
        m_request.m_paper.m_bLandscape = test.m_bLandscape;
        m_request.m_bContents = true;
        m_request.m_bIndex = true;
        if (test.m_szPages != nullptr)
        {
            CPageRangeError error;
            EXPECT_TRUE(ParsePageRanges(test.m_szPages, m_request.m_pages, error));
        }
        m_job = LayOutListings(m_request);
        EXPECT_TRUE(PlanListingJob(m_request, m_job));
        const std::string strPdf = m_dir.path().toStdString() + "/job.pdf";
        EXPECT_EQ(ExportPdf(m_job.m_job, strPdf, m_request.m_paper), kExitOk);
        std::ifstream file(strPdf, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        CPdfStructure pdf = CheckPdfStructure(bytes.str());
        EXPECT_TRUE(pdf.m_problems.empty()) << pdf.ProblemText();
        return pdf;
    }

    // The width of the place of one page on a sheet, in points.
    double PageWidth(const CPdfStructure& pdf) const
    {
        return GetParam().m_nSheets == 2 && pdf.m_dWidth > pdf.m_dHeight ? pdf.m_dWidth / 2
                                                                         : pdf.m_dWidth;
    }

    QTemporaryDir m_dir;
    CMemoryProfileStore m_store;
    CListingRequest m_request;
    CListingJob m_job;
};
} // namespace

// Each bookmark of a function opens the row of its head; each file's, the page that starts it.
TEST_P(Navigation, BookmarksOpenTheHeadOfTheirFunction)
{
    const CPdfStructure pdf = Export();
    ASSERT_FALSE(pdf.m_outline.empty());
    for (const CPdfStructure::COutlineEntry& entry : pdf.m_outline)
    {
        ASSERT_GE(entry.m_dest.m_nPage, 0) << entry.m_strTitle;
        const std::string strBelow = WithoutBlanks(pdf.TextBelow(entry.m_dest, PageWidth(pdf)));
        if (entry.m_nDepth == 1)
            EXPECT_EQ(strBelow, WithoutBlanks("int " + entry.m_strTitle + "(int n)"))
                << entry.m_strTitle;
        else
            EXPECT_TRUE(strBelow.starts_with(WithoutBlanks(entry.m_strTitle)))
                << entry.m_strTitle << ": " << strBelow;
    }
}

// Every link, from the contents, the index or a call, opens the head of the function its row
// names or calls, or the first page of the file it names; no call in a comment or a string is
// a link, and every call printed is one.
TEST_P(Navigation, LinksOpenTheirTargets)
{
    const CPdfStructure pdf = Export();
    int nCallLinks = 0;
    for (std::size_t nPage = 0; nPage < pdf.m_pageLinks.size(); ++nPage)
        for (const CPdfStructure::CLink& link : pdf.m_pageLinks[nPage])
        {
            // The row under the link: the text whose baseline is inside its rectangle and
            // which starts at or left of it.
            std::string strRow;
            double dBestX = -1;
            for (const CPdfStructure::CTextPlace& place : pdf.m_pagePlaces[nPage])
                if (place.m_dY >= link.m_rect[1] - 0.01 && place.m_dY <= link.m_rect[3] + 0.01 &&
                    place.m_dX <= link.m_rect[0] + 0.01 && place.m_dX > dBestX)
                {
                    dBestX = place.m_dX;
                    strRow = place.m_strText;
                }
            ASSERT_FALSE(strRow.empty()) << "page " << nPage + 1;
            EXPECT_EQ(strRow.find("/*"), std::string::npos) << strRow;
            EXPECT_EQ(strRow.find("puts("), std::string::npos) << strRow;
            const std::string strBelow = WithoutBlanks(pdf.TextBelow(link.m_dest, PageWidth(pdf)));
            const auto [nFile, nFunction] = FunctionOfRow(WithoutBlanks(strRow));
            if (nFile >= 0)
            {
                EXPECT_EQ(strBelow,
                          WithoutBlanks("int " + FunctionName(nFile, nFunction) + "(int n)"))
                    << "page " << nPage + 1 << ": " << strRow;
                if (strRow.find("total") != std::string::npos)
                    ++nCallLinks;
            }
            else
            {
                // A file's entry in the contents opens the page that starts with its header.
                const std::string strTitle = WithoutBlanks(strRow).substr(0, 3);
                EXPECT_TRUE(strBelow.starts_with(strTitle)) << strRow << " opens " << strBelow;
            }
        }
    if (GetParam().m_szPages == nullptr)
        EXPECT_EQ(nCallLinks, kFiles * (kFunctions - 1));
    else
        EXPECT_GT(nCallLinks, 0);
}

// Each sheet is labelled with the title and the footer's number of every page it holds, the
// contents in roman numerals.
TEST_P(Navigation, PageLabelsReadLikeTheFooters)
{
    const CPdfStructure pdf = Export();
    ASSERT_EQ(pdf.m_pageLabels.size(), static_cast<std::size_t>(pdf.m_nPageCount));
    for (std::size_t nSheet = 0; nSheet < pdf.m_pageLabels.size(); ++nSheet)
    {
        const std::string& strLabel = pdf.m_pageLabels[nSheet];
        std::string strRows;
        for (const std::string& strRow : pdf.m_pageRows[nSheet])
            strRows += strRow + "\n";
        if (strLabel.empty())
        {
            // A blank page of the binding, alone on its sheet.
            EXPECT_TRUE(strRows.empty()) << strRows;
            continue;
        }
        if (strLabel == "i" || strLabel.starts_with("i –") || strLabel.starts_with("i–"))
        {
            EXPECT_NE(strRows.find("Tabledesmatières"), std::string::npos) << strLabel;
        }
        // Every "name N" or "name N–M" of the label is a header and footers of the sheet.
        std::string strName;
        std::istringstream parts(strLabel);
        std::string strWord;
        while (parts >> strWord)
        {
            if (strWord == "–")
                continue;
            if (strWord.find_first_not_of("0123456789–") != std::string::npos)
            {
                strName = strWord;
                if (strName != "i" && strName != "ii")
                {
                    EXPECT_NE(strRows.find(strName), std::string::npos) << strLabel;
                }
                continue;
            }
            const std::size_t nDash = strWord.find("–");
            const std::string strFirst = strWord.substr(0, nDash);
            EXPECT_NE(strRows.find("-Page" + strFirst + "de"), std::string::npos)
                << "sheet " << nSheet + 1 << " labelled " << strLabel << "\n"
                << strRows;
            if (nDash != std::string::npos)
            {
                EXPECT_NE(strRows.find("-Page" + strWord.substr(nDash + 3) + "de"),
                          std::string::npos)
                    << strLabel;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Navigation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CNavigationCase>& testInfo)
                         { return std::string(testInfo.param.m_szIntent); });

// The document says what it is: the folder of several files as its title, the identification as
// its author, the program and its version as its creator, and it opens on its outline.
TEST(NavigationInformation, NamesTheJobItsAuthorAndCreator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strFolder = dir.path().toStdString() + "/projet";
    std::filesystem::create_directory(strFolder);
    CMemoryProfileStore store;
    for (const bool bSeveral : {true, false})
    {
        CListingRequest request;
        request.m_pStore = &store;
        request.m_adjust = [](CBrevoliLayout& layout)
        { layout.m_settings.m_strIdentification = "Équipe de relecture"; };
        for (int nFile = 0; nFile < (bSeveral ? 2 : 1); ++nFile)
        {
            const std::string strPath = strFolder + "/" + FileName(nFile);
            std::ofstream(strPath) << Source(nFile);
            request.m_files.push_back(strPath);
        }
        CListingJob job = LayOutListings(request);
        ASSERT_TRUE(PlanListingJob(request, job));
        const std::string strPdf = dir.path().toStdString() + "/job.pdf";
        ASSERT_EQ(ExportPdf(job.m_job, strPdf, request.m_paper), kExitOk);
        std::ifstream file(strPdf, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const CPdfStructure pdf = CheckPdfStructure(bytes.str());
        EXPECT_EQ(pdf.Info("Title"), bSeveral ? "projet" : "a.c");
        EXPECT_EQ(pdf.Info("Author"), "Équipe de relecture");
        EXPECT_TRUE(pdf.Info("Creator").starts_with("Brevoli ")) << pdf.Info("Creator");
        EXPECT_EQ(pdf.Info("Subject"), "");
        EXPECT_EQ(pdf.m_strPageMode, bSeveral ? "UseOutlines" : "");
    }
}
