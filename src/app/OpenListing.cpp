/*
 * Loading runs as a chain in which each step goes ahead only while the error is still None: read
 * the source, hand its text to the document, then check that the source held still. Path and title
 * are set only after that chain succeeds, so a failed open returns its message before reaching
 * them.
 */
#include "app/OpenListing.h"

#include "core/io/FileIo.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace
{
constexpr const char* kStandardInputName = "l'entrée standard";
} // namespace

std::string SourceNameInMessages(const std::string& strPath)
{
    return strPath == kStandardInput ? std::string(kStandardInputName) : strPath;
}

std::string OpenListing(const std::string& strPath, const COpenOptions& options, CBrevoliDoc& doc)
{
    const bool bStandardInput = strPath == kStandardInput;
    doc.DeleteContents();
    EOpenError error = EOpenError::None;
    {
        CSourceText text;
        error = bStandardInput ? ReadSourceDescriptor(STDIN_FILENO, text)
                               : ReadSourceFile(strPath, text, options.m_eOpen);
        if (error == EOpenError::None)
            error = doc.Serialize(std::move(text), options.m_nTabWidth);
    }
    if (error == EOpenError::None && !doc.m_lines.SourcesIntact())
    {
        // The mapped file was cut or rewritten on disk while it was loaded: the listing could
        // mix its two forms, so it is read again, as a copy of what the file holds now.
        doc.DeleteContents();
        CSourceText text;
        error = ReadSourceFile(strPath, text, options.m_eOpen, ESourceRead::Copy);
        if (error == EOpenError::None)
            error = doc.Serialize(std::move(text), options.m_nTabWidth);
    }
    if (error != EOpenError::None)
    {
        // A failure may come after Serialize has begun filling doc, so it is emptied again here.
        doc.DeleteContents();
        return FormatOpenError(error, SourceNameInMessages(strPath));
    }
    if (!bStandardInput)
    {
        // With the error code, a failed lookup doesn't throw, and the path is kept as given.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(strPath, ec);
        // Normalizing works on the text alone, without following links: "/a/b/../c.txt" becomes
        // "/a/c.txt".
        doc.SetPathName(ec ? strPath : absolute.lexically_normal().string());
    }
    // An option title that is present but empty still wins over the file's name.
    doc.SetTitle(options.m_strTitle ? *options.m_strTitle
                 : bStandardInput   ? std::string(kStandardInput)
                                    : SplitPath(strPath).m_strName);
    return {};
}
