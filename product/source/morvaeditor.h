#pragma once

#include "ceditor.h"

// The instrument's editor: the framework's, with the keys the host hands it going to its frame.
class MorvaEditor : public CEditor
{
public:
    explicit MorvaEditor(void* effect);
    ~MorvaEditor() override;

    // An effect slot's kind gives its rows their defaults: a control reset goes to the kind's.
    void setParameter(VstInt32 index, float value) override;

    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
};
