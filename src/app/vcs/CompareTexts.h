#pragma once

#include <string>

// The French texts of the comparison with a revision that name why a file cannot be compared.

// The cause said of an object or pack that is cut short or damaged.
inline constexpr char kCauseDamagedObject[] = "objet endommagé";
// The cause said of a file or folder of the repository that cannot be read; a path may follow.
inline constexpr char kCauseAccessDenied[] = "accès refusé";

// Returns the message for a repository that cannot be read, with its cause.
inline std::string FormatUnreadableRepository(const std::string& strName,
                                              const std::string& strCause)
{
    return "Le dépôt git de " + strName + " ne peut être lu : " + strCause + ".";
}

// Returns the message for a file whose comparison ran out of memory; strRevision is quoted.
inline std::string FormatNoMemoryToCompare(const std::string& strName,
                                           const std::string& strRevision)
{
    return "Mémoire insuffisante pour comparer " + strName + " à la révision " + strRevision + ".";
}

// Returns the message for a range (A..B) given where one revision is expected.
inline std::string FormatRangeIsNotRevision(const std::string& strName,
                                            const std::string& strRevision)
{
    return strRevision + " est un intervalle, pas une révision : " + strName +
           " ne peut être comparé qu'à une révision.";
}

// Returns the message for a revision that names a file (REV:path) rather than a revision.
inline std::string FormatPathIsNotRevision(const std::string& strName,
                                           const std::string& strRevision)
{
    return strRevision + " désigne un fichier, pas une révision : " + strName +
           " ne peut y être comparé.";
}

// Returns the message for a folder that lies in no repository, where a range is to be read.
inline std::string FormatRangeOutsideRepository(const std::string& strFolder,
                                                const std::string& strRange)
{
    return "Le dossier " + strFolder + " n'est dans aucun dépôt git : l'intervalle " + strRange +
           " ne peut y être lu.";
}

// Returns the message for a revision of a range that the repository does not know.
inline std::string FormatUnknownRangeRevision(const std::string& strRevision,
                                              const std::string& strRange)
{
    return "La révision " + strRevision + " de l'intervalle " + strRange +
           " est inconnue dans le dépôt.";
}

// Returns the message for two revisions of a range that have no commit in common.
inline std::string FormatNoMergeBase(const std::string& strRange)
{
    return "Les deux révisions de l'intervalle " + strRange + " n'ont aucun ancêtre commun.";
}

// Returns the message for a file named that the end of the range lacks; the others are printed.
inline std::string FormatNotInRevision(const std::string& strName, const std::string& strRevision)
{
    return strName + " n'existe pas à la révision " + strRevision +
           " : il n'est pas imprimé, les autres fichiers le sont.";
}

// Returns the message for a range in which no C or C++ file changes.
inline std::string FormatNoSourceChanged(const std::string& strRange)
{
    return "Aucun fichier C ou C++ ne change dans l'intervalle " + strRange + ".";
}
