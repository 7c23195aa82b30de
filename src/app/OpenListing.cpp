/*
 * Loads one source, a named file or standard input, into a document the caller owns. The tab width
 * is settled first because loading needs it; a file that changed during the load is then loaded a
 * second time. Path, recorded width and title are set only after a load succeeds, so every failure
 * leaves by the same early return.
 */
#include "app/OpenListing.h"

#include "app/EditorConfig.h"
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
    std::error_code ecAbsolute;
    // On failure ecAbsolute is set: the .editorconfig lookup is then skipped and strPath itself
    // becomes the document's path.
    const std::string strAbsolute =
        bStandardInput ? std::string()
                       : std::filesystem::absolute(strPath, ecAbsolute).lexically_normal().string();
    // The width the source's .editorconfig gives, 0 for none.
    const int nSourceTabs = options.m_bEditorConfig && !bStandardInput && !ecAbsolute
                                ? EditorConfigTabWidth(strAbsolute).value_or(0)
                                : 0;
    // With 4 in the options, an .editorconfig width of 8 gives 8, while none (0) gives 4.
    const int nTabWidth = nSourceTabs > 0 ? nSourceTabs : options.m_nTabWidth;
    EOpenError error = EOpenError::None;
    {
        CSourceText text;
        error = bStandardInput ? ReadSourceDescriptor(STDIN_FILENO, text)
                               : ReadSourceFile(strPath, text, options.m_eOpen);
        if (error == EOpenError::None)
            error = doc.Serialize(std::move(text), nTabWidth);
    }
    if (error == EOpenError::None && !doc.m_lines.SourcesIntact())
    {
        // The mapped file was cut or rewritten on disk while it was loaded: the listing could
        // mix its two forms, so it is read again, as a copy of what the file holds now.
        doc.DeleteContents();
        CSourceText text;
        error = ReadSourceFile(strPath, text, options.m_eOpen, ESourceRead::Copy);
        if (error == EOpenError::None)
            error = doc.Serialize(std::move(text), nTabWidth);
    }
    if (error != EOpenError::None)
    {
        // Serialize may have failed partway, so whatever it loaded is dropped.
        doc.DeleteContents();
        return FormatOpenError(error, SourceNameInMessages(strPath));
    }
    if (!bStandardInput)
        doc.SetPathName(ecAbsolute ? strPath : strAbsolute);
    doc.m_nEditorConfigTabWidth = nSourceTabs;
    // The optional's presence decides, not its text: an empty title that was given is still used.
    doc.SetTitle(options.m_strTitle ? *options.m_strTitle
                 : bStandardInput   ? std::string(kStandardInput)
                                    : SplitPath(strPath).m_strName);
    return {};
}
