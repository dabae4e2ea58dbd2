#pragma once

// What the test plug-in saw of its host, read by the tests through the plug-in's own
// "hostFixtureProbe" export.
struct HostFixtureProbe
{
    int opens = 0;
    int closes = 0;
    int mains = -1;
    float sampleRate = 0.0f;
    int blockSize = 0;
    int events = 0;
    int lastDelta = -1;
    unsigned char lastMidi[4] = {};
    void* editorWindow = nullptr;
    int editorOpens = 0;
    int editorCloses = 0;
    int editorIdles = 0;
    int idles = 0;
    int live = 0;
};

using HostFixtureProbeProc = HostFixtureProbe* (*)();
