#pragma once

class CLineArray;

// Removes from the listing every function whose opening brace stands alone in column 1 and whose
// closing brace begins a line, with its head and one blank line after it. Returns the number of
// lines removed. Linear in the size of the listing.
int OmitUnmodifiedFunctions(CLineArray& lines);
