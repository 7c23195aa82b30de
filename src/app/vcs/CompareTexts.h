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
