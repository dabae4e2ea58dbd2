/*
 * Judges program drags over the table and carries out the drop. While the drag moves, checkDrag()
 * combines the editor's verdict with fits() and shows the result as cursor and highlighted entry.
 * onDrop() reads the mode and position afresh, hands the paste to the editor and selects the
 * entries named in the list.
 */
#include "cprogramtable.h"

#include "cdragcontainer.h"
#include "cframe.h"
#include "editorservices.h"

#include <algorithm>
#include <vector>

EditorServices* CProgramTable::frameEditor() const
{
    return EditorServices::of(this);
}

int32_t CProgramTable::dropMode() const
{
    return frame && (frame->getCurrentMouseButtons() & VSTGUI::kAlt) ? 1 : 3;
}

bool CProgramTable::fits(VSTGUI::CDragContainer* drag, int64_t position) const
{
    // No target entry is known yet, as in onDragEnter(), so there is no room to measure.
    if (position == kNoSelection)
        return true;
    if (!isPosition(position) || !drag)
        return false;
    // Each file is one program; a drag of text alone names one.
    int64_t programs = 0;
    for (VSTGUI::int32 i = 0; i < drag->getCount(); ++i)
        if (drag->getType(i) == VSTGUI::CDragContainer::kFile)
            ++programs;
    // With 128 entries, three files fit at position 125, since 125 + 3 is 128, but not at 126.
    return position + std::max<int64_t>(programs, 1) <= entryCount;
}

bool CProgramTable::checkDrag(VSTGUI::CDragContainer* drag, int64_t position)
{
    EditorServices* editor = frameEditor();
    int32_t mode = dropMode();
    bool sameInstance = false;
    int64_t sourceTag = -1;
    const std::vector<int32_t> none;
    // The editor is asked first; fits() runs only once it has accepted.
    const bool accepted = editor && drag && editor->checkDrag(this, selectTag, none, drag, sameInstance, sourceTag, mode) &&
                          fits(drag, position);
    if (frame)
        frame->setCursor(!accepted ? VSTGUI::kCursorNotAllowed
                                   : mode == 1 ? VSTGUI::kCursorCopy : VSTGUI::kCursorDefault);
    return accepted;
}

void CProgramTable::onDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint&)
{
    checkDrag(drag);
}

void CProgramTable::onDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where)
{
    const int64_t position = pointToIndex(where, getViewSize());
    dragHighlightEntry(checkDrag(drag, position) ? position : kInvalidIndex);
}

void CProgramTable::onDragLeave(VSTGUI::CDragContainer*, const VSTGUI::CPoint&)
{
    dragHighlightEntry(kInvalidIndex);
    if (frame)
        frame->setCursor(VSTGUI::kCursorNotAllowed);
}

bool CProgramTable::onDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where)
{
    const int32_t mode = dropMode();
    dragHighlightEntry(kInvalidIndex);
    if (frame)
        frame->setCursor(VSTGUI::kCursorDefault);
    const int64_t position = pointToIndex(where, getViewSize());
    EditorServices* editor = frameEditor();
    // What does not fit after the target is refused whole, so nothing is half pasted.
    if (!editor || !drag || !fits(drag, position))
        return false;
    // The editor counts from the start of the bank and the table from firstIndex: with firstIndex
    // 10, position 3 goes out as 13, and 13 in the list selects entry 3 again below.
    std::vector<int32_t> list{int32_t(firstIndex + position)};
    if (!editor->pasteFromDrag(this, selectTag, list, drag, mode))
        return false;
    // Done only after a successful paste, so a refused drop leaves the selection as it was.
    // kKeepSelection then lets several entries end up selected together.
    deselectAllEntries();
    for (int32_t value : list)
        selectEntry(value - firstIndex, kKeepSelection);
    return true;
}
