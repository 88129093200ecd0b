#pragma once
// One tag of a tag file: its name and its ordered values.

#include <memory>

#include "base/sstring.h"
#include "base/string_deque.h"

class TagFileEntry {
public:
    explicit TagFileEntry(const SString& name) : m_name(name), m_values(std::make_unique<StringDeque>()) {}

    const SString& name() const { return m_name; }
    StringDeque* values() const { return m_values.get(); }

    SString m_name;
    std::unique_ptr<StringDeque> m_values;
};
