/*
 * Leaves the listing as it is and returns 0.
 */
#include "listing/FunctionFilter.h"

#include "listing/LineArray.h"

int OmitUnmodifiedFunctions(CLineArray&)
{
    return 0;
}
