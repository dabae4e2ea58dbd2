/*
 * Turns check marks in a menu into the active state of codecs and back. On attaching, the menu
 * looks for a file browser among its siblings, makes that browser's controller its listener and
 * fills itself from the controller's folder scan. fillMenu() reads codec state into check marks,
 * and applyFilter() writes check marks back into the codecs. The two are tied by position alone,
 * so both must pass over the same codecs in the same order.
 */
#include "cfilebrowserfiltermenu.h"

#include "cfilebrowser.h"
#include "cfilebrowsercontroller.h"
#include "codecbase.h"
#include "codecmanager.h"
#include "folderscanthread.h"

#include <cmath>

namespace
{
// A codec's entry: its file types' names joined, empty when it has none.
std::string entryTitle(const CodecBase* codec)
{
    std::vector<CFileType> types;
    codec->getValidFileTypes(types);
    std::string title;
    for (const CFileType& type : types)
        title += (title.empty() ? "" : ", ") + type.name;
    return title;
}

// Index 0 is "Show All" and index 1 the separator, which takes up an entry of its own.
constexpr VSTGUI::int32 kFirstCodecEntry = 2;
} // namespace

void CFileBrowserFilterMenu::fillMenu(CodecManager* manager)
{
    removeAllEntry();
    addEntry("Show All");
    addSeparator();
    if (!manager)
        return;
    for (int32_t i = 0; i < manager->getCodecCount(); ++i)
    {
        const CodecBase* codec = manager->getCodec(i);
        if (!codec || !codec->canBeDeactivated())
            continue;
        const std::string title = entryTitle(codec);
        if (title.empty())
            continue;
        addEntry(title.c_str(), -1,
                 codec->isActive() ? VSTGUI::CMenuItem::kChecked : VSTGUI::CMenuItem::kNoFlags);
    }
}

void CFileBrowserFilterMenu::applyFilter(CodecManager* manager)
{
    if (std::lround(getValue()) == 0)
    {
        if (VSTGUI::CMenuItem* all = getEntry(0))
            all->setChecked(false);
        for (VSTGUI::int32 i = kFirstCodecEntry; i < getNbEntries(); ++i)
            getEntry(i)->setChecked(true);
    }
    if (!manager)
        return;
    // i counts every codec, position only those with an entry: if codec 0 has none and codec 1
    // does, codec 1 reads entry 2. The skip test below must match the ones in fillMenu(), or check
    // marks would reach the wrong codecs.
    VSTGUI::int32 position = kFirstCodecEntry;
    for (int32_t i = 0; i < manager->getCodecCount(); ++i)
    {
        CodecBase* codec = manager->getCodec(i);
        if (!codec || !codec->canBeDeactivated() || entryTitle(codec).empty())
            continue;
        if (VSTGUI::CMenuItem* item = getEntry(position++))
            codec->setActive(item->isChecked());
    }
}

bool CFileBrowserFilterMenu::attached(VSTGUI::CView* parent)
{
    if (auto* container = dynamic_cast<VSTGUI::CViewContainer*>(parent))
        for (VSTGUI::CView* child : container->getChildren())
            if (auto* browser = dynamic_cast<CFileBrowser*>(child))
            {
                if (CFileBrowserController* controller = browser->getFileBrowserController())
                {
                    setListener(controller);
                    if (FolderScanThread* scan = controller->getFolderScan())
                        fillMenu(scan);
                }
                break;
            }
    return CIndexedMenu::attached(parent);
}

std::string CFileBrowserFilterMenu::getFilterText() const
{
    int checked = 0;
    int entries = 0;
    std::string last;
    for (VSTGUI::int32 i = kFirstCodecEntry; i < getNbEntries(); ++i)
    {
        ++entries;
        if (getEntry(i)->isChecked())
        {
            ++checked;
            last = getEntry(i)->getTitle();
        }
    }
    // Without codec entries both counts are 0, so an unfilled menu also reads "Show All". With
    // entries but none checked, last is still empty and so is the text.
    if (checked == entries)
        return "Show All";
    if (checked > 1)
        return "Multiple Selection";
    return last;
}

void CFileBrowserFilterMenu::draw(VSTGUI::CDrawContext* context)
{
    drawText(context, getFilterText().c_str(), isPressed() ? getBackgroundWhenClicked() : nullptr);
    setDirty(false);
}
