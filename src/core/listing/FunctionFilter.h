#pragma once

class CLineArray;

// Removes from the listing every function whose opening brace stands alone in column 1 and whose
// closing brace begins a line, with its head and one blank line after it; bodies opened after a
// "class " or "namespace" line stay. The head is the first line that begins in column 1 going up
// from the nearest line above the brace that holds "::"; when no line above holds "::", it is
// the nearest line above with text in column 1, and without such a line the function stays.
// Returns the number of lines removed. One pass, linear in the size of the listing.
int OmitUnmodifiedFunctions(CLineArray& lines);
