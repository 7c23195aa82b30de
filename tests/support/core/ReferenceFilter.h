#pragma once

// The removal rules of the unmodified-function filter written out plainly, with line-by-line
// walks and erasures: the expectation that the filter's tests and its fuzz target compare with.

#include <string>
#include <vector>

// Returns the listing without the functions whose opening brace stands alone in column 1: each
// goes from its head to its closing line and one empty line after it. The head is the first
// line that begins in column 1 going up from the nearest line above the brace that holds "::";
// with no such line above, the nearest line above with text in column 1, and with none of those
// either the function stays. Bodies after a "class " or "namespace" line stay.
std::vector<std::string> ReferenceFilter(std::vector<std::string> lines);
