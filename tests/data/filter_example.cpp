/*
 * Draws a string through Print and reports a stored count.
 */
#include <stdio.h>

class CDemo
{
    int m_n;
};

void CDemo::Draw(CDC* pDC,
                 std::string s)
{
    Print(pDC, s);
}

int CDemo::Count() const
    {
    return m_n;
    }
