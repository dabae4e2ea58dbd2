#pragma once

#include <cstdint>

// An owned array of float samples.
class Buffer
{
public:
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    virtual ~Buffer();

    // Unchecked, like the plain array it stands for.
    virtual float& operator[](uint64_t i) { return data[i]; }
    // A new size brings new, cleared contents; the same size keeps them.
    virtual void setSize(uint64_t n);
    virtual uint64_t getSize() const { return size; }
    virtual void clear();
    virtual float* getData() { return data; }

private:
    float* data = nullptr;
    uint64_t size = 0;
};
