/*
 * Implements the StringDeque members that can meet a bad index, turning that case into a no-op or
 * into a reset scratch string instead of an error.
 */
#include "base/string_deque.h"

const SString StringDeque::emptyString;

namespace {
SString g_scratchString;
}

void StringDeque::insert(long i, const SString& s) {
    if (i >= 0 && !validIndex(i))
        return;
    m_slots.ensure(size() + 1);
    if (i < 0)
        m_items.push_back(s);
    else
        m_items.insert(m_items.begin() + i, s);
}

SString& StringDeque::at(long i) {
    if (validIndex(i))
        return m_items[i];
    // Writes through a bad index must not reach the shared empty string.
    g_scratchString = SString();
    return g_scratchString;
}

void StringDeque::resize(long n) {
    if (n > capacity())
        m_slots.ensure(n);
    else if (n >= 0 && n < size())
        m_items.erase(m_items.begin() + n, m_items.end());
}
