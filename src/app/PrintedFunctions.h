#pragma once

#include "core/listing/SourceFunctions.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CBrevoliDoc;

// What a changes job did to a function: nothing, some of its lines (« modifiée »), all of them
// (« nouvelle »).
enum class EFunctionChange
{
    None,
    Modified,
    Added,
};

// A function of a listing's file that the listing prints, whole or in part.
struct CPrintedFunction
{
    CSourceFunction m_function; // as the finder reads it in the whole file, in file lines
    int m_nListingLine = -1;    // the listing line (from 0) of its head, or its first one printed
    std::string m_strLabel;     // its name, with its parameters when the file has overloads
    EFunctionChange m_eChange = EFunctionChange::None;
};

// Returns the functions of the document's file that its listing prints, in file order: the
// finder runs over the whole file (hidden portions and lines a selection left out included),
// and a function is kept when a listing line other than a notice prints its head or any later
// line of it. In a listing that shows changes, a function with an added or changed line, or a
// deletion after its first line, is Modified, and Added when every printed line from its head
// to its end is added. A document without its file's bytes is read on its listing lines.
std::vector<CPrintedFunction> FindPrintedFunctions(const CBrevoliDoc& doc);

// Returns the label of a function in contents and outline: "name(types)" with the parameter
// names and default values left out, cut with "…" to about nMaxBytes bytes; with bTail, a
// long list shows its last types that fit, "name(…, int, bool)", rather than its first.
// Overloads whose cut labels are alike get the bTail form.
std::string OverloadLabel(const CSourceFunction& function, std::size_t nMaxBytes,
                          bool bTail = false);
