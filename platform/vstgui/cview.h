#pragma once

#include "aeffectx.h"
#include "cbaseobject.h"

#include <map>
#include <vector>

namespace VSTGUI
{
class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;
class CViewContainer;
class VSTGUIEditorInterface;

// A rectangle of the editor. Its size is in its parent's coordinates; it is owned by the
// container it is added to, and knows its frame only while attached.
class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    // Geometry
    CRect& getViewSize(CRect& rect) const { return rect = size; }
    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }
    void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    CRect& getMouseableArea(CRect& rect) const { return rect = mouseableArea; }
    const CRect& getMouseableArea() const { return mouseableArea; }
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState());
    // Takes the size of the background picture, mouseable area included; false without one.
    virtual bool sizeToFit();
    // From the coordinates this view's content is placed in to the frame's, and back: its
    // parent's for a plain view, its own origin's for a container.
    virtual CPoint& localToFrame(CPoint& point) const;
    virtual CPoint& frameToLocal(CPoint& point) const;

    // Tree
    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return frame; }
    VSTGUIEditorInterface* getEditor() const;
    bool isAttached() const { return attachedFlag; }
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);

    // State
    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    virtual bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }
    void setWantsFocus(bool state) { focusWanted = state; }
    bool wantsFocus() const { return focusWanted; }
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const { return alphaValue; }

    // Drawing
    virtual void draw(CDrawContext* context);
    // `updateRect` is in the coordinates of the view's size, already bounded to it.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const { return size.rectOverlap(updateRect); }
    virtual void invalid() { invalidRect(size); }
    virtual void invalidRect(const CRect& rect);
    virtual void setDirty(bool state = true) { dirty = state; }
    // Holds a reference; drawn over the whole size by the plain view's draw.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    virtual bool isDirty() const { return dirty; }

    // Input
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    // The vertical axis falls through to the axis-less form.
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    // -1 when the key is not used.
    virtual int32 onKeyDown(VstKeyCode& keyCode);
    virtual int32 onKeyUp(VstKeyCode& keyCode);

    // Drag and drop, at points in the coordinates of the view's size. onDrop answers whether
    // the items were taken.
    virtual void onDragEnter(CDragContainer* drag, const CPoint& where);
    virtual void onDragLeave(CDragContainer* drag, const CPoint& where);
    virtual void onDragMove(CDragContainer* drag, const CPoint& where);
    virtual bool onDrop(CDragContainer* drag, const CPoint& where);

    // Idle: a view that wants it is called on every frame idle while it is attached.
    void setWantsIdle(bool state);
    bool wantsIdle() const { return idleWanted; }
    virtual void onIdle() {}

    // Attributes: untyped bytes under a four-character code, copied in and out.
    bool setAttribute(CViewAttributeID id, int32 inSize, const void* inData);
    bool getAttributeSize(CViewAttributeID id, int32& outSize) const;
    bool getAttribute(CViewAttributeID id, int32 inSize, void* outData, int32& outSize) const;
    bool removeAttribute(CViewAttributeID id);

    CLASS_METHODS(CView, CBaseObject)

protected:
    CRect size;
    CRect mouseableArea;
    CView* parentView = nullptr;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;

private:
    std::map<CViewAttributeID, std::vector<char>> attributes;
    float alphaValue = 1;
    bool attachedFlag = false;
    bool visible = true;
    bool mouseEnabled = true;
    bool transparent = false;
    bool focusWanted = false;
    bool idleWanted = false;
    bool dirty = false;
};
} // namespace VSTGUI
