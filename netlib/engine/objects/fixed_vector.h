// A sequence whose room is allocated once, at start-up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <span>

namespace kn {

template <typename Item>
class FixedVector {
public:
    // Zero-filled room, and no items yet.
    bool allocate(size_t capacity)
    {
        items_.reset(new (std::nothrow) Item[capacity]());
        capacity_ = items_ ? capacity : 0;
        size_ = 0;
        return items_ != nullptr;
    }

    // An item for which there is no room is dropped.
    void push(const Item& item)
    {
        if (size_ < capacity_)
            items_[size_++] = item;
    }

    template <typename Predicate>
    void eraseIf(Predicate unwanted)
    {
        size_ = std::remove_if(items_.get(), items_.get() + size_, unwanted) - items_.get();
    }

    void eraseFirst(size_t count)
    {
        std::shift_left(items_.get(), items_.get() + size_, count);
        size_ -= count;
    }

    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    std::span<const Item> view() const { return {items_.get(), size_}; }

private:
    std::unique_ptr<Item[]> items_;
    size_t capacity_ = 0;
    size_t size_ = 0;
};

} // namespace kn
