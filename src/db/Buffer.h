#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace db {

// Memory of a snapshot's columns. A finished buffer occupies what it holds, nothing more. A large
// buffer is a memory mapping of its own, which grows and shrinks by remapping pages instead of
// copying them; the mappings of snapshots that are gone are kept (up to a bound) for the next
// ones, whose pages are then in memory already: a list refreshed again and again costs no fresh
// memory, which is what filling a new snapshot mostly pays for.
class RawBuffer {
public:
    RawBuffer() = default;
    ~RawBuffer() { release(); }
    RawBuffer(RawBuffer&& other) noexcept { *this = std::move(other); }
    RawBuffer& operator=(RawBuffer&& other) noexcept;
    RawBuffer(const RawBuffer&) = delete;
    RawBuffer& operator=(const RawBuffer&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }  // bytes
    std::size_t capacity() const { return capacity_; }

    // Room for `bytes` more at the end, uninitialised; where it begins.
    char* extend(std::size_t bytes) {
        if (size_ + bytes > capacity_) grow(size_ + bytes);
        char* at = data_ + size_;
        size_ += bytes;
        return at;
    }
    void truncate(std::size_t bytes) { size_ = bytes < size_ ? bytes : size_; }
    void reserve(std::size_t bytes) {
        if (bytes > capacity_) grow(bytes);
    }
    // Gives back the room beyond the size.
    void shrinkToFit();
    void release() noexcept;

private:
    void grow(std::size_t atLeast);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};

// Trivially copyable values in a RawBuffer.
template <typename T>
class Buffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t size() const { return raw_.size() / sizeof(T); }
    bool empty() const { return raw_.size() == 0; }
    T operator[](std::size_t i) const {
        T v;
        std::memcpy(&v, raw_.data() + i * sizeof(T), sizeof(T));
        return v;
    }
    void set(std::size_t i, T v) { std::memcpy(raw_.data() + i * sizeof(T), &v, sizeof(T)); }
    const char* bytes() const { return raw_.data(); }
    char* bytes() { return raw_.data(); }

    void push_back(T v) { std::memcpy(raw_.extend(sizeof(T)), &v, sizeof(T)); }
    void append(const T* values, std::size_t n) {
        if (n) std::memcpy(raw_.extend(n * sizeof(T)), values, n * sizeof(T));
    }
    // Room for n more values, uninitialised; where they begin.
    char* extend(std::size_t n) { return raw_.extend(n * sizeof(T)); }
    void truncate(std::size_t n) { raw_.truncate(n * sizeof(T)); }
    void reserve(std::size_t n) { raw_.reserve(n * sizeof(T)); }
    void shrinkToFit() { raw_.shrinkToFit(); }
    void release() { raw_.release(); }
    std::size_t memoryBytes() const { return raw_.capacity(); }

private:
    RawBuffer raw_;
};

}  // namespace db
