#pragma once
// One tag of a tag file: its name and its ordered values.

#include <memory>
#include <vector>

#include "base/sstring.h"
#include "base/string_deque.h"

class TagFileEntry {
public:
    explicit TagFileEntry(const SString& name) : m_name(name), m_values(std::make_unique<StringDeque>()) {}

    const SString& name() const { return m_name; }
    StringDeque* values() const { return m_values.get(); }

    SString m_name;
    std::unique_ptr<StringDeque> m_values;
    // Where load read the tag: the line of its name and of each value,
    // counted as in syntax errors. 0 and no value lines for a tag a program
    // set; setTagValue forgets them.
    long m_line = 0;
    std::vector<long> m_valueLines;
};
