#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

// « Taille de la police » : the listing font's size, 6 to 12 points, and whether the lines per
// page follow it (as many as the paper holds at that size).
class CFontSizeDlg : public QDialog
{
    Q_OBJECT

public:
    // Builds the dialog showing nSize (clamped to the range) and the switch bAutoLines.
    CFontSizeDlg(int nSize, bool bAutoLines, QWidget* pParent = nullptr);

    // Returns the size chosen, in points.
    int Size() const;
    // Returns whether the lines per page follow the size.
    bool AutoLines() const;

private:
    QSpinBox* m_pSize = nullptr;
    QCheckBox* m_pAutoLines = nullptr;
};
