#pragma once

#include "buffer.h"
#include "ccontrol.h"
#include "scopetarget.h"

#include <atomic>

class Scope;

// The layout's scope element: a Scope on the audio thread delivers its captures here. The
// copy is handed to the main thread through one flag: the audio thread writes the samples
// only while the flag is down and raises it; the main thread lowers it once the capture is
// drawn, which lets the scope arm again.
class CScopeView : public VSTGUI::CControl, public ScopeTarget
{
public:
    CScopeView(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, VSTGUI::int32 tag,
               VSTGUI::CBitmap* background);
    // Same settings and samples, linked to no scope.
    CScopeView(const CScopeView& other);
    ~CScopeView() override;

    virtual void connect(Scope* target);
    // Audio thread.
    void copyBuffer(Buffer& source) override;
    bool isDirty() override;
    // The toolkit's own dirty state, for the main thread.
    bool isDirty() const override { return CControl::isDirty(); }

    void draw(VSTGUI::CDrawContext* context) override;
    void onIdle() override;

    Scope* getScope() const { return scope; }
    Buffer& getBuffer() { return buffer; }

    CLASS_METHODS(CScopeView, CControl)

private:
    Scope* scope = nullptr;
    Buffer buffer;
    std::atomic<bool> captureWaiting{false};
};

// A scope view at the origin, 16 by 16, tag 0.
CScopeView* createCScopeView();
