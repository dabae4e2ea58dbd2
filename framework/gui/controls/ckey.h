#pragma once

#include "vstguitypes.h"

#include <cstdint>
#include <string>

namespace VSTGUI
{
class CBitmap;
}

// One key of the on-screen keyboard, or a template that repeats in every octave. Its film
// strip holds the released key, the pressed key and a pressed white key next to another.
class CKey
{
public:
    CKey() = default;
    CKey(const std::string& name, int64_t note, const VSTGUI::CRect& rect, VSTGUI::CBitmap* bitmap, bool sharp,
         bool isTemplate);
    CKey(const CKey& other);
    CKey& operator=(const CKey& other);
    virtual ~CKey();

    std::string name;
    int64_t note = 0;
    // Relative to the keyboard's top-left corner.
    VSTGUI::CRect rect;
    VSTGUI::CBitmap* bitmap = nullptr;
    bool sharp = false;
    bool isTemplate = false;
    // Note Ons received less releases; above 0 the key shows pressed.
    int64_t heldCount = 0;
    int64_t velocity = 0;
    // The mouse's Note On has not been followed by its Note Off yet.
    bool sounding = false;
};
