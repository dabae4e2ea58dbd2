#pragma once

#include "cfile.h"
#include "cnode.h"

#include <cstdint>
#include <string>

// A library node for a file that holds a list of events (MIDI messages with a name and two
// texts each). Only the shape is here: a completing class reads and writes the list.
class CLibraryFileNode : public CNode, public CFile
{
public:
    CLibraryFileNode() = default;
    explicit CLibraryFileNode(const FileRef* reference) : CFile(reference) {}

    // The event list: read the next event (`first` then points at its `count` bytes, valid
    // until the list changes), add one, count them, start again, and load or save the file.
    virtual bool readEvent(std::string& name, const uint8_t*& first, int32_t& count, std::string& text1,
                           std::string& text2) = 0;
    virtual bool writeEvent(const uint8_t* bytes, const std::string& name, int32_t count, const std::string& text1,
                            const std::string& text2) = 0;
    virtual int32_t getEventCount() = 0;
    virtual void rewindEvents() = 0;
    virtual bool loadEvents() = 0;
    virtual bool saveEvents() = 0;

    virtual bool eventsContainName() { return true; }
    virtual bool eventsAreCompleteMessages() { return true; }
    // The texts are emptied first, so a failed read leaves none of an earlier event's.
    virtual bool getNextEvent(std::string& name, const uint8_t*& first, int32_t& count, std::string& text1,
                              std::string& text2);
    virtual bool addEvent(const uint8_t* bytes, const std::string& name, int32_t count, const std::string& text1,
                          const std::string& text2);

    virtual void clearEvents() = 0;
};
