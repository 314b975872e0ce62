// Fixed ring of N slots (N - 1 usable), no allocation.
#pragma once

#include "Emulator/RBN/lib/RBNLib/types.h"

template <class T, int N>
class RingBuffer {
public:
    RingBuffer() : _head(0), _tail(0), _size(0) {}

    T& front() {
        RBN_ASSERT(_size != N);
        return _elements[_tail];
    }

    // Index 0 is the oldest item, the same one front returns, and larger indices reach newer
    // items.
    T& item(int i) {
        RBN_ASSERT(i < _size);
        return _elements[(_tail + i) % N];
    }

    void pop() {
        RBN_ASSERT(_size != N);
        _tail = (_tail + 1) % N;
        _size--;
    }

    // A push is refused once N - 1 items are held, so with N = 128 at most 127 are queued.
    void push(const T& t) {
        RBN_ASSERT(_size != (N - 1));
        _elements[_head] = t;
        _head = (_head + 1) % N;
        _size++;
    }

    int size() const { return _size; }
    bool empty() const { return _size == 0; }
    // full is reached at N - 1 items, not N, matching the limit that push asserts.
    bool full() const { return _size == N - 1; }

protected:
    T _elements[N];
    int _head;
    int _tail;
    int _size;
};
