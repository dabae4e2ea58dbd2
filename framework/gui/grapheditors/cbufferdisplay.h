#pragma once

#include "ccontrol.h"
#include "cdrawcontext.h"

#include <cstdint>
#include <memory>

// A buffer of float samples shown through an offscreen image: the background, a zero line,
// and the samples as a trace, the bottom edge standing for the control's minimum and the top
// edge for its maximum.
class CBufferDisplay : public VSTGUI::CControl
{
public:
    CBufferDisplay(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
                   VSTGUI::CBitmap* background);
    // Same settings and samples, with an image of its own.
    CBufferDisplay(const CBufferDisplay& other);
    ~CBufferDisplay() override;

    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
    // Cleared samples; none for n of 0 or less.
    virtual void setBufferSize(long n);
    virtual void setZoomX(float zoom);
    virtual void setZoomY(float zoom);
    // In samples and in value units.
    virtual void scrollX(float scroll);
    virtual void scrollY(float scroll);
    using CControl::setValue;
    // An index outside the buffer stores nothing.
    virtual void setValue(long index, float sample);
    virtual void setOffscreenDirty();
    virtual void createOffscreen();
    virtual void drawBackground(VSTGUI::CDrawContext* context);
    virtual void drawBuffer(VSTGUI::CDrawContext* context);
    virtual void drawOffscreen();

    void draw(VSTGUI::CDrawContext* context) override;
    float getValue() const override { return 0; }

    int64_t getBufferSize() const { return count; }
    const float* getSamples() const { return samples.get(); }
    VSTGUI::COffscreenContext* getOffscreen() const { return offscreen; }
    bool isOffscreenDirty() const { return offscreenDirty; }

    CLASS_METHODS(CBufferDisplay, CControl)

private:
    VSTGUI::COffscreenContext* offscreen = nullptr;
    bool offscreenDirty = true;
    std::unique_ptr<float[]> samples;
    int64_t count = 0;
    float zoomX = 1;
    float zoomY = 1;
    float scrollXValue = 0;
    float scrollYValue = 0;
};
