#pragma once

#include "ctable.h"

// The table of the bank's programs: entries are renamed in place, dragged out as program data
// and files, and take programs and preset files dropped on them.
class CProgramTable : public CTable
{
public:
    using CTable::CTable;

    bool canEditName() const override { return true; }
    bool canDrag() const override { return true; }
    bool canDragEntry(int64_t) const override { return true; }

    // Whether the drag would be taken, shown as the frame's cursor. With a position, the
    // drag's programs must also fit from there to the last entry.
    virtual bool checkDrag(VSTGUI::CDragContainer* drag, int64_t position = kNoSelection);
    // 1 (a copy) while Alt is held, else 3 (the programs exchange places).
    int32_t dropMode() const;

    void onDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    void onDragLeave(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;
    bool onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where) override;

    CLASS_METHODS_NOCOPY(CProgramTable, CTable)
    VSTGUI::CBaseObject* newCopy() const override { return new CProgramTable(*this); }

private:
    EditorServices* frameEditor() const;
    bool fits(VSTGUI::CDragContainer* drag, int64_t position) const;
};
