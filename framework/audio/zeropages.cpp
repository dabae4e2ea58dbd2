#include "zeropages.h"

#include <sys/mman.h>

#include <new>

ZeroPages::ZeroPages(size_t size) : bytes(size)
{
    if (bytes == 0)
        return;
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    memory = mapped;
}

ZeroPages::~ZeroPages()
{
    if (memory)
        munmap(memory, bytes);
}
