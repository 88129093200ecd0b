#pragma once
// Ordered, index-addressed sequences that own their elements. Bad indexes
// never throw: they give null, an empty string or no change. The slot count
// grows in steps of 30, which callers can observe through capacity().

#include <deque>
#include <memory>
#include <utility>

// Slot bookkeeping shared by the deques: grows linearly in steps of 30.
class DequeSlots {
public:
    static constexpr long growBy = 30;
    long capacity() const { return m_capacity; }
    // Makes room for `count` entries, rounding the slot count up to a multiple of 30.
    void ensure(long count) {
        if (count > m_capacity)
            m_capacity = (count + growBy - 1) / growBy * growBy;
    }
private:
    long m_capacity = 0;
};

template <class T>
class GenericDeque {
public:
    GenericDeque() = default;
    GenericDeque(const GenericDeque&) = delete;
    GenericDeque& operator=(const GenericDeque&) = delete;

    long size() const { return static_cast<long>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    long capacity() const { return m_slots.capacity(); }
    bool validIndex(long i) const { return i >= 0 && i < size(); }

    // The element at i, or null for a bad index.
    T* at(long i) const { return validIndex(i) ? m_entries[i].ptr : nullptr; }
    // The last element, or null when empty.
    T* back() const { return empty() ? nullptr : m_entries.back().ptr; }

    // Takes ownership of p when `owned` (an unowned element is only listed here).
    void push_back(T* p, bool owned = true) { insert(-1, p, owned); }
    void push_back(std::unique_ptr<T> p) { insert(-1, p.release(), true); }

    // i < 0 appends; a valid i inserts before the element at i; any other i
    // discards the element (deleting it when owned) and leaves the deque unchanged.
    void insert(long i, T* p, bool owned = true) {
        Entry e(p, owned);
        if (i >= 0 && !validIndex(i))
            return;
        m_slots.ensure(size() + 1);
        if (i < 0)
            m_entries.push_back(std::move(e));
        else
            m_entries.insert(m_entries.begin() + i, std::move(e));
    }

    // Removes (and deletes, when owned) the element at a valid i; otherwise nothing.
    void erase(long i) {
        if (validIndex(i))
            m_entries.erase(m_entries.begin() + i);
    }

    // Hands the element at a valid i to the caller, who then owns it; null otherwise.
    std::unique_ptr<T> take(long i) {
        if (!validIndex(i))
            return nullptr;
        T* p = m_entries[i].ptr;
        m_entries[i].ptr = nullptr;
        m_entries.erase(m_entries.begin() + i);
        return std::unique_ptr<T>(p);
    }

    void clear() { m_entries.clear(); }

    // Growing only adds slots; shrinking drops the elements from n on.
    void resize(long n) {
        if (n > capacity())
            m_slots.ensure(n);
        else if (n >= 0 && n < size())
            m_entries.erase(m_entries.begin() + n, m_entries.end());
    }

private:
    struct Entry {
        T* ptr;
        bool owned;
        Entry(T* p, bool o) : ptr(p), owned(o) {}
        Entry(Entry&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)), owned(other.owned) {}
        Entry& operator=(Entry&& other) noexcept {
            if (this != &other) {
                reset();
                ptr = std::exchange(other.ptr, nullptr);
                owned = other.owned;
            }
            return *this;
        }
        ~Entry() { reset(); }
        void reset() {
            if (owned)
                delete ptr;
            ptr = nullptr;
        }
    };

    std::deque<Entry> m_entries;
    DequeSlots m_slots;
};
