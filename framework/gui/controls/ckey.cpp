/*
 * Keeps the reference count of a key's bitmap right while keys are created, copied, assigned and
 * destroyed. Each key with a bitmap owns one reference, which lets CKeyboard hold keys by value in
 * vectors.
 */
#include "ckey.h"

#include "cbitmap.h"

CKey::CKey(const std::string& name, int64_t note, const VSTGUI::CRect& rect, VSTGUI::CBitmap* bitmap, bool sharp,
           bool isTemplate)
    : name(name), note(note), rect(rect), bitmap(bitmap), sharp(sharp), isTemplate(isTemplate)
{
    if (bitmap)
        bitmap->remember();
}

CKey::CKey(const CKey& other)
    : name(other.name),
      note(other.note),
      rect(other.rect),
      bitmap(other.bitmap),
      sharp(other.sharp),
      isTemplate(other.isTemplate),
      heldCount(other.heldCount),
      velocity(other.velocity),
      sounding(other.sounding)
{
    if (bitmap)
        bitmap->remember();
}

CKey& CKey::operator=(const CKey& other)
{
    if (this == &other)
        return *this;
    // The new bitmap is counted before the old one is released, so a bitmap shared by both keys
    // never drops a reference too early.
    if (other.bitmap)
        other.bitmap->remember();
    if (bitmap)
        bitmap->forget();
    name = other.name;
    note = other.note;
    rect = other.rect;
    bitmap = other.bitmap;
    sharp = other.sharp;
    isTemplate = other.isTemplate;
    heldCount = other.heldCount;
    velocity = other.velocity;
    sounding = other.sounding;
    return *this;
}

CKey::~CKey()
{
    if (bitmap)
        bitmap->forget();
}
