#pragma once

#include "core/paging/Geometry.h"

#include <vector>

class CLineTops;
struct CRowPlace;

// What the print loop tells page composition about the job and the page being composed.
struct CPrintInfo
{
    int m_nCurPage = 1;  // page being composed, counted from 1
    CRect m_rectDraw;    // drawing rectangle, in logical units; rewritten for every page
    int m_nMinPage = 1;  // first page of the job's range
    int m_nMaxPage = 1;  // last page of the job's range
    int m_nFromPage = 1; // first page the user chose
    int m_nToPage = 1;   // last page the user chose
    bool m_bPreview = false;
    bool m_bDirect = false; // print without the dialog
    // When set, receives the top of the first row of each line the page prints.
    CLineTops* m_pLineTops = nullptr;
    // When set, receives the place of every row the page prints.
    std::vector<CRowPlace>* m_pRows = nullptr;

    // Sets the last page that the job can print.
    void SetMaxPage(int nMaxPage) { m_nMaxPage = nMaxPage; }
};
