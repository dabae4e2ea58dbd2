#pragma once

#include "ezxml.h"
#include "singleton.h"

#include <map>
#include <mutex>
#include <string>

namespace VSTGUI
{
class CBitmap;
class CFrame;
} // namespace VSTGUI

// The bitmaps of every editor in the process, by the names the layout document gives them.
// The first bitmap registered under a name wins; the registry holds one reference on each.
// Editors of instances made on several threads at once fill and read it: it takes turns.
class CBitmapManager : public Singleton<CBitmapManager>
{
public:
    CBitmapManager() = default;
    ~CBitmapManager() override;
    CBitmapManager(const CBitmapManager&) = delete;
    CBitmapManager& operator=(const CBitmapManager&) = delete;

    // Registers every child of the element; see the layout's "Bitmaps" element.
    virtual void readBitmaps(ezxml_t element);
    // readBitmaps on the root's "Bitmaps" child, when there is one.
    virtual void readXMLBitmaps(ezxml_t root);
    virtual VSTGUI::CBitmap* getBitmap(const std::string& name);
    // Prepares the bitmap fonts for a new frame.
    void InitBitmapFonts(VSTGUI::CFrame* frame);

    size_t getBitmapCount() const
    {
        const std::scoped_lock guard(lock);
        return bitmaps.size();
    }

private:
    mutable std::mutex lock;
    std::map<std::string, VSTGUI::CBitmap*> bitmaps;
};
