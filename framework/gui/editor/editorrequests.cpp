// Requests of views passed on to the plug-in with the view's part, and MIDI between the
// on-screen MIDI controls and the instrument.
#include "ceditor.h"

#include "cdragcontainer.h"
#include "clipboard.h"
#include "plugin.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Fills the board in two passes, files first, because the numbers for later texts start where the
// files end. A drag holding text A, file X, file Y and text B gives X item 0, Y item 1, A joined
// to item 0 and B item 2. Both checkDrag and pasteFromDrag depend on this numbering.
void dragToClipboard(VSTGUI::CDragContainer* drag, Clipboard& board)
{
    if (!drag)
        return;
    // Item k is the k-th file, with the text joining item 0, as a copy lays them out: a
    // paste that exchanges places reads item k's program number from line k of the text.
    VSTGUI::int32 files = 0;
    for (VSTGUI::int32 i = 0; i < drag->getCount(); ++i)
    {
        VSTGUI::int32 size = 0;
        VSTGUI::int32 type = 0;
        const auto* data = static_cast<const char*>(drag->getData(i, size, type));
        // The number advances only for an accepted file, so skipped entries leave no gap. The path
        // must be null-terminated, and its terminator is not counted in the length.
        if (data && type == VSTGUI::CDragContainer::kFile)
            board.addItem(files++, "FILE", data, std::strlen(data));
    }
    // Without files the first text still takes item 0, so the next one must start at 1.
    VSTGUI::int32 next = std::max<VSTGUI::int32>(files, 1);
    bool first = true;
    for (VSTGUI::int32 i = 0; i < drag->getCount(); ++i)
    {
        VSTGUI::int32 size = 0;
        VSTGUI::int32 type = 0;
        const auto* data = static_cast<const char*>(drag->getData(i, size, type));
        if (!data || (type != VSTGUI::CDragContainer::kText && type != VSTGUI::CDragContainer::kUnicodeText))
            continue;
        board.addText(first ? 0 : next++, data);
        first = false;
    }
}

// The list is passed by non-const reference, so the plug-in can change the caller's copy. Without
// a plug-in it stays as it was.
void CEditor::executeEdit(CView* view, int64_t tag, std::vector<int32_t>& list, int32_t command)
{
    if (PlugIn* plugIn = getPlugIn())
        plugIn->executeEdit(getViewPart(view), tag, list, command);
}

bool CEditor::isEditAvailable(CView* view, int64_t tag, int32_t command)
{
    PlugIn* plugIn = getPlugIn();
    return plugIn && plugIn->isEditAvailable(getViewPart(view), tag, command);
}

bool CEditor::canExecuteEdit(CView* view, int64_t tag, const std::vector<int32_t>& list, int32_t command)
{
    PlugIn* plugIn = getPlugIn();
    return plugIn && plugIn->canExecuteEdit(getViewPart(view), tag, list, command);
}

// The caller owns whatever arrives in files and text. Both keep their earlier contents when there
// is no plug-in.
bool CEditor::GetNewDragStartInfo(CView* view, int64_t tag, const int32_t* programs, int32_t count,
                                  std::unique_ptr<char[]>& files, std::unique_ptr<char[]>& text)
{
    PlugIn* plugIn = getPlugIn();
    return plugIn && plugIn->GetNewDragStartInfo(getViewPart(view), tag, programs, count, files, text);
}

bool CEditor::copyToClipboard(CView* view, int64_t tag, const std::vector<int32_t>& list, Clipboard& board,
                              int32_t mode)
{
    PlugIn* plugIn = getPlugIn();
    return plugIn && plugIn->copyToClipboard(getViewPart(view), tag, list, board, mode);
}

bool CEditor::pasteFromClipboard(CView* view, int64_t tag, std::vector<int32_t>& list, Clipboard& board,
                                 int32_t mode)
{
    PlugIn* plugIn = getPlugIn();
    return plugIn && plugIn->pasteFromClipboard(getViewPart(view), tag, list, board, mode);
}

// The three reference results are left untouched when the plug-in or the drag is missing, so read
// them only after a true result.
bool CEditor::checkDrag(CView* view, int64_t tag, const std::vector<int32_t>& list, VSTGUI::CDragContainer* drag,
                        bool& sameInstance, int64_t& sourceTag, int32_t& mode)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn || !drag)
        return false;
    // The board is local to this call, so the pointer given to the plug-in is dead once the call
    // returns.
    Clipboard board(true);
    dragToClipboard(drag, board);
    return plugIn->checkDrag(getViewPart(view), tag, list, &board, nullptr, sameInstance, sourceTag, mode);
}

bool CEditor::pasteFromDrag(CView* view, int64_t tag, std::vector<int32_t>& list, VSTGUI::CDragContainer* drag,
                            int32_t mode)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn || !drag)
        return false;
    // Built again from the drag, since nothing is kept from an earlier checkDrag.
    Clipboard board(true);
    dragToClipboard(drag, board);
    return plugIn->pasteFromDrag(getViewPart(view), tag, list, &board, mode);
}

void CEditor::drawShape(CControl* control, float* buffer, int32_t count, int64_t tag)
{
    if (PlugIn* plugIn = getPlugIn())
        plugIn->drawShape(buffer, count, getViewPart(control), tag);
}

void CEditor::AddDragPathInternal(const char* path, bool freeAll)
{
    if (PlugIn* plugIn = getPlugIn())
        plugIn->AddDragPathInternal(path, freeAll);
}

std::string CEditor::getDialogFolder() const
{
    PlugIn* plugIn = getPlugIn();
    return plugIn ? plugIn->dialogFolder() : std::string();
}

// Without a plug-in this returns false and the callback is never called.
bool CEditor::simpleFileDialog(int32_t command, const std::string& title, const std::vector<CFileType>& types,
                               const std::string& folder, FileDialogDone then)
{
    PlugIn* plugIn = getPlugIn();
    return plugIn && plugIn->simpleFileDialog(command, title, types, folder, std::move(then));
}

// Sends the event on the channel of the view's part, except that a note-off follows the channel
// its note-on used. If note 60 starts on channel 2 and the part then moves to 5, its note-off
// still goes to 2, so the note does not hang.
void CEditor::sendMIDIEventToPlugIn(IMIDIControl* control, VstMidiEvent* event)
{
    PlugIn* plugIn = getPlugIn();
    if (!plugIn || !event)
        return;
    int32_t channel = plugIn->getChannelForPart(getViewPart(dynamic_cast<CView*>(control)));
    // A reference into the event, so the channel written below changes the caller's event too.
    // Unsigned, because a signed char would make 0x90 negative and break the comparisons.
    auto& status = reinterpret_cast<unsigned char&>(event->midiData[0]);
    const unsigned char kind = status & 0xF0;
    if (kind == 0x80 || kind == 0x90)
    {
        const auto note = static_cast<uint8_t>(event->midiData[1] & 0x7F);
        // Matched by control and note together, so two controls holding the same note keep
        // separate entries.
        auto sounding = std::find_if(soundingNotes.begin(), soundingNotes.end(), [&](const SoundingNote& n)
                                     { return n.control == control && n.note == note; });
        // A note-on with velocity 0 counts as a note-off in MIDI and takes the branch below.
        if (kind == 0x90 && event->midiData[2] != 0)
        {
            if (sounding == soundingNotes.end())
                soundingNotes.push_back({control, note, uint8_t(channel & 0x0F)});
            else
                sounding->channel = uint8_t(channel & 0x0F);
        }
        else if (sounding != soundingNotes.end())
        {
            // Read before the erase, which invalidates the iterator. A note-off without an entry
            // keeps the part's current channel.
            channel = sounding->channel;
            soundingNotes.erase(sounding);
        }
    }
    // From 0xF0 up the low four bits select the system message and must stay. Below that they are
    // the channel: 0x93 sent on channel 5 becomes 0x95.
    if (status <= 0xEF)
        status = static_cast<unsigned char>((status & 0xF0) | (channel & 0x0F));
    // The same road as the host's MIDI: processEvents hands it to the audio thread.
    VstEvents events{};
    // The list lives on the stack and only points at the event, so it is gone once this method
    // returns.
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(event);
    plugIn->processEvents(&events);
}
