/*
 * Turns a print request and what is known of a queue into job settings, and turns results into
 * French sentences for the user. ChooseJobSettings lays the request over the destination's
 * options, using PaperOfMediaSize and MediaKeyword for the paper. JobName builds a title that fits
 * the protocol, while IsQueueName and DefaultQueueVariable check or pick the queue's name. A
 * failure travels as a CPrintError, whose code selects the sentence in PrintErrorText and decides
 * which of its other fields are read. The functions share no mutable state, so they can be called
 * in any order.
 */
#include "app/print/PrintJob.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace
{
// The leading space lets this follow a finished sentence directly; the other sentence helpers
// below start with one for the same reason.
constexpr const char* kNothingPrinted = " Rien n'a été imprimé.";
// A job's name is a name(MAX) of the printing protocol: 255 bytes.
constexpr std::size_t kMaxJobName = 255;

std::string Quote(const std::string& strText)
{
    return "« " + strText + " »";
}

std::string Joined(const std::vector<std::string>& items)
{
    // The separator goes in only once the list holds text: "a" and "b" give "a, b", and an empty
    // first item leaves no stray comma.
    std::string strList;
    for (const std::string& strItem : items)
        strList.append(strList.empty() ? "" : ", ").append(strItem);
    return strList;
}

// Returns the sentence that lists the known queues.
std::string KnownQueues(const std::vector<std::string>& queues)
{
    return queues.empty() ? " Aucune imprimante n'est installée."
                          : " Imprimantes disponibles : " + Joined(queues) + ".";
}

// Returns the sentence that says the queue's name is a file's, and how to print that file.
std::string QueueIsAFileHint(const std::string& strQueue)
{
    std::string strText = " ";
    return strText.append(Quote(strQueue))
        .append(" est un fichier : pour imprimer sur l'imprimante par défaut, placez --print "
                "après les fichiers (brevoli FICHIER... --print).");
}

// Returns the words that say which variable named the queue, if one did.
std::string NamedBy(const CPrintError& error)
{
    // Starts with a space and ends without one, so it fits between the quoted name and " n'existe
    // pas.", and vanishes when no variable was involved.
    return error.m_strVariable.empty() ? std::string()
                                       : " désignée par la variable " + error.m_strVariable;
}

// Overwrites the first option of that name or appends a new one, so a later call wins without
// adding a duplicate. FindOption also stops at the first match, so the two agree on which entry
// counts.
void SetOption(std::vector<TPrintOption>& options, const std::string& strName,
               const std::string& strValue)
{
    const auto it =
        std::find_if(options.begin(), options.end(),
                     [&](const TPrintOption& option) { return option.first == strName; });
    if (it != options.end())
        it->second = strValue;
    else
        options.emplace_back(strName, strValue);
}

// The pointer refers into the caller's vector and holds only until that vector changes. Null means
// the option is absent, which differs from present with an empty value.
const std::string* FindOption(const std::vector<TPrintOption>& options, const std::string& strName)
{
    for (const TPrintOption& option : options)
    {
        if (option.first == strName)
            return &option.second;
    }
    return nullptr;
}
} // namespace

std::optional<EPaperSize> PaperOfMediaSize(int nWidth, int nLength)
{
    struct CSize
    {
        EPaperSize m_ePaper;
        int m_nWidth;
        int m_nLength;
    };
    // Portrait sizes in hundredths of a millimetre. The two lengths differ by 1760, far more than
    // the tolerance, so no size matches both and the order of the table is irrelevant.
    constexpr CSize kSizes[] = {{EPaperSize::A4, 21000, 29700}, {EPaperSize::Letter, 21590, 27940}};
    for (const CSize& size : kSizes)
    {
        // The second pass swaps the sides, so a landscape 29700 x 21000 is found as A4.
        for (const auto& [nW, nL] : {std::pair(nWidth, nLength), std::pair(nLength, nWidth)})
        {
            // The bounds are inclusive: a width of 21100 still passes for A4, 21101 does not. An
            // unknown size of 0 x 0 matches nothing.
            if (std::abs(nW - size.m_nWidth) <= 100 && std::abs(nL - size.m_nLength) <= 100)
                return size.m_ePaper;
        }
    }
    return std::nullopt;
}

const char* MediaKeyword(EPaperSize ePaper)
{
    return ePaper == EPaperSize::Letter ? "na_letter_8.5x11in" : "iso_a4_210x297mm";
}

CJobSettings ChooseJobSettings(const CQueueFacts& queue, const CPrintRequest& request)
{
    CJobSettings settings;
    // The destination's options must be copied first, since each SetOption below replaces what
    // they say.
    settings.m_options = queue.m_options;
    if (request.m_paper)
        settings.m_ePaper = *request.m_paper;
    else if (const std::optional<EPaperSize> paper =
                 PaperOfMediaSize(queue.m_nMediaWidth, queue.m_nMediaLength))
        settings.m_ePaper = *paper;
    else
        settings.m_bQueuePaperUnusable = true;
    // The paper is always named: the pages are made for it, and a queue whose paper is
    // another would scale them or take them from another tray.
    SetOption(settings.m_options, "media", MediaKeyword(settings.m_ePaper));

    // The sources are read from weakest to strongest, each overwriting the last. A default of
    // "one-sided" with a queue option of "two-sided-long-edge" and no request gives
    // "two-sided-long-edge".
    std::string strSides = queue.m_strDefaultSides;
    if (const std::string* pSides = FindOption(queue.m_options, "sides"))
        strSides = *pSides;
    if (request.m_strSides)
        strSides = *request.m_strSides;
    if (!strSides.empty())
        SetOption(settings.m_options, "sides", strSides);
    // The prefix covers both the long-edge and short-edge keywords. It is tested on the merged
    // value, so the flag follows the request when there is one.
    settings.m_bTwoSided = strSides.starts_with("two-sided");

    // Without a requested count, any "copies" already among the destination's options stays in
    // force.
    if (request.m_nCopies)
        SetOption(settings.m_options, "copies", std::to_string(*request.m_nCopies));
    return settings;
}

std::string JobName(const std::vector<std::string>& names)
{
    // Files that all carry one title (--title) name the job once.
    const bool bOneName = !names.empty() && std::all_of(names.begin(), names.end(),
                                                        [&](const std::string& strName)
                                                        { return strName == names.front(); });
    std::string strName = bOneName ? names.front() : Joined(names);
    if (strName.size() > kMaxJobName)
    {
        // The byte at nEnd is the first one dropped. If a two-byte character fills positions 254
        // and 255, byte 255 is a continuation byte, so the cut moves back to 254 and drops the
        // whole character.
        std::size_t nEnd = kMaxJobName;
        // Back to the first byte of a UTF-8 sequence.
        while (nEnd > 0 && (static_cast<unsigned char>(strName[nEnd]) & 0xC0) == 0x80)
            --nEnd;
        strName.resize(nEnd);
    }
    return strName;
}

std::string PrintErrorText(const CPrintError& error)
{
    const std::string strQueue = Quote(error.m_strQueue);
    switch (error.m_eError)
    {
    case EPrintError::None:
        return {};
    case EPrintError::NoSuchQueue:
        return "L'imprimante " + strQueue + NamedBy(error) + " n'existe pas." +
               KnownQueues(error.m_accepted) +
               (error.m_bQueueIsAFile ? QueueIsAFileHint(error.m_strQueue) : std::string()) +
               kNothingPrinted;
    case EPrintError::BadQueueName:
    {
        std::string strText = strQueue;
        if (!error.m_strVariable.empty())
            strText.append(" (variable ").append(error.m_strVariable).append(")");
        strText.append(" n'est pas un nom d'imprimante : un nom a de 1 à 127 caractères, sans "
                       "espace, « / », « \\ » ni « # », suivi au besoin d'une instance "
                       "(IMPRIMANTE/INSTANCE).");
        if (error.m_bQueueIsAFile)
            strText.append(QueueIsAFileHint(error.m_strQueue));
        return strText.append(kNothingPrinted);
    }
    case EPrintError::NoDefaultQueue:
        return "Aucune imprimante par défaut n'est définie : nommez-la (brevoli -P IMPRIMANTE "
               "FICHIER...) ou choisissez celle par défaut (lpoptions -d IMPRIMANTE)." +
               KnownQueues(error.m_accepted) + kNothingPrinted;
    case EPrintError::SchedulerUnavailable:
        return "Le service d'impression ne répond pas" +
               (error.m_strDetail.empty() ? std::string() : " (" + error.m_strDetail + ")") +
               " : est-il démarré ?" + kNothingPrinted;
    case EPrintError::NoPdf:
        return "L'imprimante " + strQueue + " n'accepte pas les documents PDF ; elle accepte : " +
               (error.m_accepted.empty() ? std::string("aucun format annoncé")
                                         : Joined(error.m_accepted)) +
               "." + kNothingPrinted;
    case EPrintError::Refused:
        return "Le service d'impression a refusé le travail pour l'imprimante " + strQueue +
               (error.m_strDetail.empty() ? std::string() : " : " + error.m_strDetail) + "." +
               kNothingPrinted;
    case EPrintError::SendFailed:
    {
        std::string strText = "L'envoi du travail " + std::to_string(error.m_nJobId) +
                              " à l'imprimante " + strQueue + " a échoué";
        if (!error.m_strDetail.empty())
            strText += " : " + error.m_strDetail;
        // The job already exists at this point, so the ending depends on whether it was cancelled
        // instead of using the fixed sentence of the other failures.
        return strText + (error.m_bCancelled
                              ? ". Le travail a été annulé ; rien n'a été imprimé."
                              : ". Le travail n'a pu être annulé : il peut être imprimé en "
                                "partie ; voyez lpstat -o et cancel.");
    }
    }
    // Reached only by a value outside the enumeration, since every case above returns.
    return {};
}

bool IsQueueName(const std::string& strQueue)
{
    // A name's limit in the printing protocol, less the terminating byte of the print
    // system's buffers.
    constexpr std::size_t kMaxName = 127;
    // The limit applies to each part separately, so a name with its instance may reach 127 + 1 +
    // 127 = 255 bytes.
    const auto IsPart = [](std::string_view part)
    {
        if (part.empty() || part.size() > kMaxName)
            return false;
        return std::none_of(part.begin(), part.end(),
                            [](char c)
                            {
                                // Where char is signed, a byte such as 0xC3 would be negative and
                                // count as below a space, refusing accented names.
                                const auto nByte = static_cast<unsigned char>(c);
                                // Bytes from 0x80 are those of UTF-8 characters.
                                return nByte <= ' ' || nByte == 0x7F || c == '/' || c == '\\' ||
                                       c == '#';
                            });
    };
    // Only the first slash separates. In "a/b/c" the instance is "b/c", which IsPart refuses for
    // its slash, and "a/" fails on its empty instance.
    const std::string_view queue = strQueue;
    const std::size_t nSlash = queue.find('/');
    if (nSlash == std::string_view::npos)
        return IsPart(queue);
    return IsPart(queue.substr(0, nSlash)) && IsPart(queue.substr(nSlash + 1));
}

std::optional<CQueueVariable> DefaultQueueVariable(const char* pszLpdest, const char* pszPrinter)
{
    // An empty value counts as unset, so the choice passes on to PRINTER. The exception for "lp"
    // does not apply to LPDEST.
    if (pszLpdest != nullptr && *pszLpdest != '\0')
        return CQueueVariable{"LPDEST", pszLpdest};
    // PRINTER=lp is the traditional name of any printer, not a queue's.
    if (pszPrinter != nullptr && *pszPrinter != '\0' && std::string_view(pszPrinter) != "lp")
        return CQueueVariable{"PRINTER", pszPrinter};
    return std::nullopt;
}

std::string JobSentText(const std::string& strQueue, int nJobId, int nPages,
                        std::optional<int> nCopies)
{
    // French keeps the singular for 0 as well as 1, hence the test for more than one.
    std::string strText = "Travail " + std::to_string(nJobId) + " envoyé à l'imprimante " +
                          Quote(strQueue) + " : " + std::to_string(nPages) +
                          (nPages > 1 ? " pages" : " page");
    if (nCopies && *nCopies > 1)
        strText += ", " + std::to_string(*nCopies) + " exemplaires";
    return strText + ".";
}

std::string UnusablePaperText(const CQueueFacts& queue)
{
    // The media name is shown as the queue gives it, so the user can recognise the paper that was
    // set aside.
    return "Le papier de l'imprimante " + Quote(queue.m_strName) + " (" +
           (queue.m_strDefaultMedia.empty() ? std::string("inconnu") : queue.m_strDefaultMedia) +
           ") n'est ni A4 ni Letter : les pages sont imprimées sur A4 (voir --paper).";
}
