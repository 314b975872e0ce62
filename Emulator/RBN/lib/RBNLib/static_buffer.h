// Fixed array of N slots (N - 1 usable) filled from the front, no allocation.
#pragma once

#include "Emulator/RBN/lib/RBNLib/types.h"

template <class T, int N>
class StaticBuffer {
public:
    StaticBuffer() : _size(0) {}

    T& operator[](int i) {
        RBN_ASSERT(i >= 0 && i < _size);
        return _elements[i];
    }

    void push_back(const T& t) {
        RBN_ASSERT(_size != (N - 1));
        _elements[_size++] = t;
    }

    int size() const { return _size; }

protected:
    T _elements[N];
    int _size;
};
