#pragma once
// An ordered sequence of strings, each a private copy. A bad index reads as
// StringDeque::emptyString and never throws.

#include <deque>

#include "base/generic_deque.h"
#include "base/sstring.h"

class StringDeque {
public:
    static const SString emptyString;

    long size() const { return static_cast<long>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    long capacity() const { return m_slots.capacity(); }
    bool validIndex(long i) const { return i >= 0 && i < size(); }

    void push_back(const SString& s) { insert(-1, s); }
    // i < 0 appends; a valid i inserts before; any other i changes nothing.
    void insert(long i, const SString& s);

    // The string at i, or emptyString for a bad index. The writable form hands
    // out a scratch copy of the empty string for a bad index.
    const SString& at(long i) const { return validIndex(i) ? m_items[i] : emptyString; }
    SString& at(long i);
    const SString& back() const { return empty() ? emptyString : m_items.back(); }

    void erase(long i) {
        if (validIndex(i))
            m_items.erase(m_items.begin() + i);
    }
    void clear() { m_items.clear(); }
    void resize(long n);

    std::deque<SString>::const_iterator begin() const { return m_items.begin(); }
    std::deque<SString>::const_iterator end() const { return m_items.end(); }

private:
    std::deque<SString> m_items;
    DequeSlots m_slots;
};
