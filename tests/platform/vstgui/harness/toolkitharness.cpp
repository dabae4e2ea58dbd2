#include "toolkitharness.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace VSTGUI::harness
{
CMouseEventResult mouseDown(CFrame* frame, CPoint where, CButtonState buttons)
{
    return frame->onMouseDown(where, buttons);
}

CMouseEventResult mouseMoved(CFrame* frame, CPoint where, CButtonState buttons)
{
    return frame->onMouseMoved(where, buttons);
}

CMouseEventResult mouseUp(CFrame* frame, CPoint where, CButtonState buttons)
{
    return frame->onMouseUp(where, buttons);
}

CMouseEventResult click(CFrame* frame, CPoint where, CButtonState buttons)
{
    const CMouseEventResult result = mouseDown(frame, where, buttons);
    mouseUp(frame, where, buttons);
    return result;
}

void drag(CFrame* frame, CPoint from, CPoint to, CButtonState buttons, int steps)
{
    mouseDown(frame, from, buttons);
    for (int i = 1; i <= steps; ++i)
        mouseMoved(frame, CPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps),
                   buttons);
    mouseUp(frame, to, buttons);
}

bool wheel(CFrame* frame, CPoint where, float distance, CButtonState buttons)
{
    return frame->onWheel(where, kMouseWheelAxisY, distance, buttons);
}

int32 key(CFrame* frame, unsigned char virt, int32 character, unsigned char modifier)
{
    VstKeyCode code{character, virt, modifier};
    const int32 result = frame->onKeyDown(code);
    VstKeyCode up{character, virt, modifier};
    frame->onKeyUp(up);
    return result;
}

void typeText(CFrame* frame, const char* text)
{
    for (; text && *text; ++text)
        key(frame, 0, static_cast<unsigned char>(*text));
}

ModalScript::ModalScript()
{
    CFrame::setModalEventSource(
        [this](CFrame* frame)
        {
            if (steps.empty())
                return false;
            Step step = std::move(steps.front());
            steps.pop_front();
            step(frame);
            return true;
        });
}

ModalScript::~ModalScript()
{
    CFrame::setModalEventSource(nullptr);
}

ModalScript& ModalScript::then(Step step)
{
    steps.push_back(std::move(step));
    return *this;
}

ModalScript& ModalScript::click(CPoint where, CButtonState buttons)
{
    return then([=](CFrame* frame) { harness::click(frame, where, buttons); });
}

ModalScript& ModalScript::move(CPoint where, CButtonState buttons)
{
    return then([=](CFrame* frame) { mouseMoved(frame, where, buttons); });
}

ModalScript& ModalScript::key(unsigned char virt, int32 character, unsigned char modifier)
{
    return then([=](CFrame* frame) { harness::key(frame, virt, character, modifier); });
}

CColor pixelAfterIdle(CFrame* frame, int32 x, int32 y)
{
    frame->idle();
    if (!frame->getImage())
        frame->renderToImage();
    return frame->getImage()->getPixel(x, y);
}

std::vector<uint8_t> pngOf(COffscreenContext& image)
{
    char path[] = "/tmp/morva-harness-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    std::vector<uint8_t> bytes;
    if (image.writePNG(path))
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path);
    return bytes;
}

std::vector<uint8_t> filmStrip(int32 width, int32 frameHeight, const std::vector<CColor>& colors)
{
    COffscreenContext image(width, frameHeight * CCoord(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i)
    {
        image.setFillColor(colors[i]);
        image.drawRect(CRect(0, CCoord(i) * frameHeight, width, CCoord(i + 1) * frameHeight), kDrawFilled);
    }
    return pngOf(image);
}

namespace
{
std::map<std::string, std::vector<uint8_t>>& table()
{
    static std::map<std::string, std::vector<uint8_t>> resources;
    return resources;
}

bool lookup(const char* name, const uint8_t*& data, size_t& size)
{
    auto found = table().find(name);
    if (found == table().end())
        return false;
    data = found->second.data();
    size = found->second.size();
    return true;
}

uint32_t clockNow = 1000;
uint32_t readClock()
{
    return clockNow;
}
} // namespace

MemoryResources::MemoryResources()
{
    table().clear();
    CBitmap::setResourceLookup(lookup);
}

MemoryResources::~MemoryResources()
{
    CBitmap::setResourceLookup(nullptr);
    table().clear();
}

void MemoryResources::add(const std::string& name, std::vector<uint8_t> bytes)
{
    table()[name] = std::move(bytes);
}

ManualClock::ManualClock()
{
    clockNow = 1000;
    CFrame::setDefaultTickSource(readClock);
}

ManualClock::~ManualClock()
{
    CFrame::setDefaultTickSource(nullptr);
}

void ManualClock::advance(uint32_t milliseconds)
{
    clockNow += milliseconds;
}

uint32_t ManualClock::now()
{
    return clockNow;
}

namespace
{
std::string number(float value)
{
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, error == std::errc() ? end : text);
}
} // namespace

void RecordingListener::valueChanged(CControl* control)
{
    log.push_back("valueChanged " + std::to_string(control->getTag()) + " " + number(control->getValue()));
}

int32 RecordingListener::controlModifierClicked(CControl* control, CButtonState buttons)
{
    log.push_back("modifierClicked " + std::to_string(control->getTag()) + " " +
                  std::to_string(int32(buttons)));
    return takeModifierClicks;
}

void RecordingListener::controlBeginEdit(CControl* control)
{
    log.push_back("begin " + std::to_string(control->getTag()));
}

void RecordingListener::controlEndEdit(CControl* control)
{
    log.push_back("end " + std::to_string(control->getTag()));
}

void RecordingEditor::beginEdit(int32 index)
{
    if (log)
        log->push_back("editor begin " + std::to_string(index));
}

void RecordingEditor::endEdit(int32 index)
{
    if (log)
        log->push_back("editor end " + std::to_string(index));
}
} // namespace VSTGUI::harness
