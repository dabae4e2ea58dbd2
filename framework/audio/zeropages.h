#pragma once

#include <cstddef>

// Memory mapped straight from the kernel, which hands it out as zero pages: it needs no pass
// to clear it, and a page becomes resident only when it is first written. Made and freed
// off the audio thread; throws std::bad_alloc when the memory cannot be had.
class ZeroPages
{
public:
    explicit ZeroPages(size_t bytes);
    ~ZeroPages();
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    void* data() const { return memory; }
    size_t size() const { return bytes; }

private:
    void* memory = nullptr;
    size_t bytes = 0;
};
