/*
 * Checks, on values built by hand, how the settings of a print job are chosen and what the user is
 * told. Queue facts, the user's options and a request go through ChooseJobSettings, and the
 * options it returns are read back by name. The other cases give strings and error records to the
 * functions that name a job, check a queue's name, pick the variable naming the default queue and
 * word the messages. Where cases form a table, the row's intent is streamed into its assertions,
 * so that a failure names its row.
 */
#include "app/print/PrintJob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Gives the value of the first option with that name. A missing option yields a marker rather than
// an empty string, so that an assertion can tell an option left out from one with an empty value.
std::string OptionValue(const CJobSettings& settings, const std::string& strName)
{
    for (const TPrintOption& option : settings.m_options)
    {
        if (option.first == strName)
            return option.second;
    }
    return "(absent)";
}

// The option list holds neither "media" nor "sides", so unless a row adds them, finding them in
// the chosen settings shows that they were derived from the other fields.
CQueueFacts LetterTwoSidedQueue()
{
    CQueueFacts queue;
    queue.m_strName = "Bureau";
    queue.m_strDefaultMedia = "na_letter_8.5x11in";
    // Sizes are in hundredths of a millimetre: 8.5 inches times 25.4 is 215.9 mm, written 21590,
    // and 11 inches is 279.4 mm, written 27940.
    queue.m_nMediaWidth = 21590;
    queue.m_nMediaLength = 27940;
    queue.m_strDefaultSides = "two-sided-long-edge";
    queue.m_options = {{"copies", "1"}, {"number-up", "1"}};
    return queue;
}
} // namespace

// The tolerance holds in both dimensions and either orientation. The rounded Letter is 10 and 40
// hundredths away from 21590 x 27940 and is accepted; 21200 is 200 away from the 21000 of A4 and
// is refused.
TEST(PrintJob, PaperOfTheQueueIsKnownWithinAMillimetre)
{
    struct CCase
    {
        const char* m_pszIntent;
        int m_nWidth;
        int m_nLength;
        std::optional<EPaperSize> m_expected;
    };
    // Legal has the exact width of Letter, so its row fails if the length is not checked as well.
    const CCase cases[] = {
        {"A4", 21000, 29700, EPaperSize::A4},
        {"A4 landscape", 29700, 21000, EPaperSize::A4},
        {"Letter rounded by the driver", 21600, 27900, EPaperSize::Letter},
        {"Legal", 21590, 35560, std::nullopt},
        {"A4 two millimetres off", 21200, 29700, std::nullopt},
        {"unknown size", 0, 0, std::nullopt},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(PaperOfMediaSize(c.m_nWidth, c.m_nLength), c.m_expected) << c.m_pszIntent;
}

// Three layers meet here, the later winning. In the last row the copies go from "1" to "3" to "2",
// and the sides from two-sided-long-edge through one-sided to two-sided-short-edge.
TEST(PrintJob, TheRequestOverridesTheUsersOptionsWhichOverrideTheQueue)
{
    struct CCase
    {
        const char* m_pszIntent;
        std::vector<TPrintOption> m_userOptions; // added to the queue's options
        CPrintRequest m_request;
        EPaperSize m_ePaper;
        const char* m_szSides;
        const char* m_szCopies;
        bool m_bTwoSided;
    };
    const CCase cases[] = {
        {"the queue's defaults", {}, {}, EPaperSize::Letter, "two-sided-long-edge", "1", true},
        {"the user's printer options",
         {{"sides", "one-sided"}, {"copies", "3"}, {"media", "iso_a4_210x297mm"}},
         {},
         EPaperSize::Letter, // the queue's media default already weighs the user's "media"
         "one-sided",
         "3",
         false},
        {"the command line",
         {{"sides", "one-sided"}, {"copies", "3"}},
         {.m_paper = EPaperSize::A4, .m_nCopies = 2, .m_strSides = "two-sided-short-edge"},
         EPaperSize::A4,
         "two-sided-short-edge",
         "2",
         true},
    };
    for (const CCase& c : cases)
    {
        CQueueFacts queue = LetterTwoSidedQueue();
        for (const TPrintOption& option : c.m_userOptions)
        {
            // The user's option replaces the queue's option of the same name and is appended
            // otherwise, so that no name is entered twice: "copies" is replaced where it stands,
            // "sides" is added.
            bool bReplaced = false;
            for (TPrintOption& existing : queue.m_options)
            {
                if (existing.first == option.first)
                {
                    existing.second = option.second;
                    bReplaced = true;
                }
            }
            if (!bReplaced)
                queue.m_options.push_back(option);
        }
        const CJobSettings settings = ChooseJobSettings(queue, c.m_request);
        EXPECT_EQ(settings.m_ePaper, c.m_ePaper) << c.m_pszIntent;
        // In the second row the list already holds the user's iso_a4_210x297mm; the keyword of
        // Letter has to replace it, or the options would contradict m_ePaper.
        EXPECT_EQ(OptionValue(settings, "media"), MediaKeyword(c.m_ePaper)) << c.m_pszIntent;
        EXPECT_EQ(OptionValue(settings, "sides"), c.m_szSides) << c.m_pszIntent;
        EXPECT_EQ(OptionValue(settings, "copies"), c.m_szCopies) << c.m_pszIntent;
        EXPECT_EQ(settings.m_bTwoSided, c.m_bTwoSided) << c.m_pszIntent;
        EXPECT_FALSE(settings.m_bQueuePaperUnusable) << c.m_pszIntent;
        // The queue's other options go with the job, each once.
        EXPECT_EQ(OptionValue(settings, "number-up"), "1") << c.m_pszIntent;
        // OptionValue stops at the first match, so a leftover "media" behind the right one shows
        // up only in a count.
        std::size_t nMedia = 0;
        for (const TPrintOption& option : settings.m_options)
            nMedia += option.first == "media" ? 1U : 0U;
        EXPECT_EQ(nMedia, 1U) << c.m_pszIntent;
    }
}

// Legal is neither A4 nor Letter, so the choice falls back to A4 and raises a flag. When the
// request names a paper, the queue's own no longer matters and the flag stays down.
TEST(PrintJob, AQueueOnOtherPaperPrintsOnA4AndSaysSo)
{
    CQueueFacts queue = LetterTwoSidedQueue();
    queue.m_strDefaultMedia = "na_legal_8.5x14in";
    queue.m_nMediaLength = 35560;
    queue.m_strDefaultSides.clear();
    const CJobSettings settings = ChooseJobSettings(queue, {});
    EXPECT_TRUE(settings.m_bQueuePaperUnusable);
    EXPECT_EQ(settings.m_ePaper, EPaperSize::A4);
    EXPECT_EQ(OptionValue(settings, "media"), "iso_a4_210x297mm");
    // A queue with no sides of its own leaves them to the print system.
    EXPECT_EQ(OptionValue(settings, "sides"), "(absent)");
    EXPECT_FALSE(settings.m_bTwoSided);
    EXPECT_NE(UnusablePaperText(queue).find("« Bureau » (na_legal_8.5x14in) n'est ni A4 ni Letter"),
              std::string::npos);
    // Asking for a paper says nothing.
    EXPECT_FALSE(ChooseJobSettings(queue, {.m_paper = EPaperSize::Letter}).m_bQueuePaperUnusable);
}

TEST(PrintJob, TheJobIsNamedAfterItsFilesWithinTheProtocolsLimit)
{
    EXPECT_EQ(JobName({"demo.cpp"}), "demo.cpp");
    EXPECT_EQ(JobName({"a.cpp", "-", "b.h"}), "a.cpp, -, b.h");
    EXPECT_EQ(JobName({"revue", "revue", "revue"}), "revue") << "one --title for every file";
    // 254 bytes, then a two-byte character that would end past the limit.
    const std::string strLong = std::string(254, 'x') + "é";
    // The é brings the name to 256 bytes. Cutting at 255 would leave half a character, so the
    // whole of it goes and 254 bytes remain.
    EXPECT_EQ(JobName({strLong}), std::string(254, 'x'));
    EXPECT_EQ(JobName({std::string(300, 'y')}).size(), 255U);
}

TEST(PrintJob, EachFailureSaysWhatHappenedAndThatNothingWasPrinted)
{
    struct CCase
    {
        const char* m_pszIntent;
        // A row sets just the fields its failure uses. The defaults of the others matter too:
        // NoSuchQueue with no accepted names says that no printer is installed.
        CPrintError m_error;
        std::vector<const char*> m_expected; // parts of the message
    };
    // m_accepted holds queue names when the queue is missing or not chosen, and document types for
    // NoPdf. After a failed sending, m_bCancelled decides the ending: with job 12 cancelled the
    // text says that nothing was printed, otherwise it warns of a partial print.
    const std::vector<CCase> cases = {
        {"no such queue",
         {.m_eError = EPrintError::NoSuchQueue,
          .m_strQueue = "Absente",
          .m_accepted = {"Bureau", "Atelier"}},
         {"L'imprimante « Absente » n'existe pas.", "Imprimantes disponibles : Bureau, Atelier.",
          "Rien n'a été imprimé."}},
        {"a file given for the queue",
         {.m_eError = EPrintError::NoSuchQueue, .m_strQueue = "a.cpp", .m_bQueueIsAFile = true},
         {"« a.cpp » est un fichier : pour imprimer sur l'imprimante par défaut, placez --print "
          "après les fichiers",
          "Rien n'a été imprimé."}},
        {"no queue at all",
         {.m_eError = EPrintError::NoSuchQueue, .m_strQueue = "Absente"},
         {"Aucune imprimante n'est installée."}},
        {"no default queue",
         {.m_eError = EPrintError::NoDefaultQueue, .m_accepted = {"Bureau"}},
         {"Aucune imprimante par défaut", "-P IMPRIMANTE", "lpoptions -d",
          "Rien n'a été imprimé."}},
        {"scheduler down",
         {.m_eError = EPrintError::SchedulerUnavailable, .m_strDetail = "/run/cups/cups.sock"},
         {"Le service d'impression ne répond pas (/run/cups/cups.sock)", "Rien n'a été imprimé."}},
        {"queue without PDF",
         {.m_eError = EPrintError::NoPdf,
          .m_strQueue = "Texte",
          .m_accepted = {"text/plain", "application/postscript"}},
         {"« Texte » n'accepte pas les documents PDF ; elle accepte : text/plain, "
          "application/postscript.",
          "Rien n'a été imprimé."}},
        {"job refused",
         {.m_eError = EPrintError::Refused,
          .m_strQueue = "Bureau",
          .m_strDetail = "Destination \"Bureau\" is not accepting jobs."},
         {"a refusé le travail pour l'imprimante « Bureau » : Destination",
          "Rien n'a été imprimé."}},
        {"document lost, job cancelled",
         {.m_eError = EPrintError::SendFailed,
          .m_strQueue = "Bureau",
          .m_strDetail = "Broken pipe",
          .m_nJobId = 12,
          .m_bCancelled = true},
         {"L'envoi du travail 12 à l'imprimante « Bureau » a échoué : Broken pipe",
          "annulé ; rien n'a été imprimé."}},
        {"document lost, job not cancelled",
         {.m_eError = EPrintError::SendFailed, .m_strQueue = "Bureau", .m_nJobId = 12},
         {"n'a pu être annulé : il peut être imprimé en partie"}},
        {"the queue LPDEST names does not exist",
         {.m_eError = EPrintError::NoSuchQueue,
          .m_strQueue = "nosuch",
          .m_accepted = {"Bureau"},
          .m_strVariable = "LPDEST"},
         {"L'imprimante « nosuch » désignée par la variable LPDEST n'existe pas.",
          "Imprimantes disponibles : Bureau.", "Rien n'a été imprimé."}},
        {"a path given for the queue",
         {.m_eError = EPrintError::BadQueueName,
          .m_strQueue = "src/a/b.c",
          .m_bQueueIsAFile = true},
         {"« src/a/b.c » n'est pas un nom d'imprimante : ",
          "« src/a/b.c » est un fichier : pour imprimer sur l'imprimante par défaut",
          "Rien n'a été imprimé."}},
        {"a bad name from PRINTER",
         {.m_eError = EPrintError::BadQueueName, .m_strQueue = "a b", .m_strVariable = "PRINTER"},
         {"« a b » (variable PRINTER) n'est pas un nom d'imprimante", "Rien n'a été imprimé."}},
    };
    for (const CCase& c : cases)
    {
        const std::string strText = PrintErrorText(c.m_error);
        for (const char* pszPart : c.m_expected)
            EXPECT_NE(strText.find(pszPart), std::string::npos) << c.m_pszIntent << ": " << strText;
    }
    // Nine pages take the plural and one page the singular. When the number of copies is not
    // given, the message leaves it out.
    EXPECT_EQ(JobSentText("Bureau", 7, 9, 2),
              "Travail 7 envoyé à l'imprimante « Bureau » : 9 pages, 2 exemplaires.");
    EXPECT_EQ(JobSentText("Bureau", 8, 1, std::nullopt),
              "Travail 8 envoyé à l'imprimante « Bureau » : 1 page.");
}

// Lengths count bytes: a name of 127 passes and one of 128 does not, and 128 are too many for an
// instance as well.
TEST(PrintJob, AQueueNameIsANameAndAtMostOneInstance)
{
    struct CCase
    {
        const char* m_pszIntent;
        std::string m_strQueue;
        bool m_bValid;
    };
    // Bytes above 0x7F pass, so that UTF-8 names work, while 0x7F itself does not. The escape \xA9
    // ends before the s, which is no hexadecimal digit; a letter from a to f there would be read
    // as part of it.
    const CCase cases[] = {
        {"plain name", "Bureau", true},
        {"name and instance", "Bureau/recto", true},
        {"UTF-8 name", "Impr\xC3\xA9s", true},
        {"punctuation a queue may hold", "hp-laserjet_2.0@salle", true},
        {"127 bytes", std::string(127, 'q'), true},
        {"128 bytes", std::string(128, 'q'), false},
        {"instance of 128 bytes", "q/" + std::string(128, 'i'), false},
        {"climbing instance, as lp would not take it", "pdfq/../raw1", false},
        {"two instances", "a/b/c", false},
        {"absolute path", "/home/moi/a.c", false},
        {"empty instance", "Bureau/", false},
        {"instance alone", "/recto", false},
        {"space", "Mon bureau", false},
        {"tab", "Mon\tbureau", false},
        {"backslash", "Bureau\\2", false},
        {"hash", "Bureau#2", false},
        {"control character", "Bureau\x01", false},
        {"delete", "Bureau\x7F", false},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(IsQueueName(c.m_strQueue), c.m_bValid) << c.m_pszIntent;
}

// LPDEST is looked at first, then PRINTER. An empty LPDEST counts as unset, and a PRINTER of "lp"
// is passed over, so that row finds no variable.
TEST(PrintJob, LpdestThenPrinterNameTheDefaultQueue)
{
    struct CCase
    {
        const char* m_pszIntent;
        const char* m_pszLpdest;
        const char* m_pszPrinter;
        const char* m_pszVariable; // null: none names the queue
        const char* m_pszValue;
    };
    const CCase cases[] = {
        {"neither set", nullptr, nullptr, nullptr, nullptr},
        {"LPDEST", "Bureau", nullptr, "LPDEST", "Bureau"},
        {"LPDEST over PRINTER", "Bureau", "Salle", "LPDEST", "Bureau"},
        {"PRINTER", nullptr, "Salle", "PRINTER", "Salle"},
        {"empty LPDEST leaves PRINTER", "", "Salle", "PRINTER", "Salle"},
        {"PRINTER=lp names no queue", nullptr, "lp", nullptr, nullptr},
    };
    for (const CCase& c : cases)
    {
        const std::optional<CQueueVariable> variable =
            DefaultQueueVariable(c.m_pszLpdest, c.m_pszPrinter);
        // Presence must agree with the row first: the expected name and value used below are then
        // not null, which comparing them with a std::string requires.
        ASSERT_EQ(variable.has_value(), c.m_pszVariable != nullptr) << c.m_pszIntent;
        if (variable)
        {
            EXPECT_EQ(variable->m_strName, c.m_pszVariable) << c.m_pszIntent;
            EXPECT_EQ(variable->m_strValue, c.m_pszValue) << c.m_pszIntent;
        }
    }
}
