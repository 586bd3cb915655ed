#include "db/Buffer.h"

#include "db/Error.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

namespace db {
namespace {

[[noreturn]] void outOfMemory() {
    throw Error("out of memory: the result is too large to hold");
}

// Where pages can be remapped (Linux), large buffers are mappings; elsewhere all are heap blocks.
#ifdef __linux__
constexpr bool kMapping = true;

// Smaller buffers come from the heap, whose free lists already recycle them.
constexpr std::size_t kMapFrom = std::size_t{256} << 10;
// Mappings kept for later snapshots: about one large list's worth.
constexpr std::size_t kKeptBytes = std::size_t{256} << 20;

std::size_t pageSize() {
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t pages(std::size_t bytes) {
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

// Grows a mapping to at least `to` bytes, which become whole pages.
char* remap(char* data, std::size_t from, std::size_t& to) {
    to = pages(to);
    void* p = mremap(data, from, to, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) outOfMemory();
    return static_cast<char*>(p);
}

// Mappings that snapshots gave up.
class Kept {
public:
    // A mapping to grow to `bytes`: the smallest kept one that is large enough, else the largest
    // kept one, else none (nullptr).
    std::pair<char*, std::size_t> take(std::size_t bytes) {
        const std::lock_guard lock(mutex_);
        if (mappings_.empty()) return {nullptr, 0};
        auto best = mappings_.begin();
        for (auto it = std::next(best); it != mappings_.end(); ++it) {
            const bool fits = it->second >= bytes;
            const bool bestFits = best->second >= bytes;
            if (fits ? !bestFits || it->second < best->second : !bestFits && it->second > best->second)
                best = it;
        }
        const auto taken = *best;
        mappings_.erase(best);
        bytes_ -= taken.second;
        return taken;
    }

    void give(char* data, std::size_t bytes) noexcept {
        std::unique_lock lock(mutex_);
        if (bytes > kKeptBytes) {
            lock.unlock();
            munmap(data, bytes);
            return;
        }
        // The oldest go first.
        while (bytes_ + bytes > kKeptBytes) {
            munmap(mappings_.front().first, mappings_.front().second);
            bytes_ -= mappings_.front().second;
            mappings_.erase(mappings_.begin());
        }
        try {
            mappings_.emplace_back(data, bytes);
            bytes_ += bytes;
        } catch (...) {
            munmap(data, bytes);
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<char*, std::size_t>> mappings_;
    std::size_t bytes_ = 0;
};

Kept& kept() {
    static Kept* pool = new Kept;  // outlives every snapshot, also static ones
    return *pool;
}

// Moves the buffer into a mapping of `wanted` bytes: a kept one when there is.
char* map(char* heap, std::size_t size, std::size_t& wanted) {
    wanted = pages(wanted);
    auto [mapping, bytes] = kept().take(wanted);
    if (!mapping) {
        void* p = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) outOfMemory();
        mapping = static_cast<char*>(p);
        bytes = wanted;
    } else if (bytes < wanted) {
        mapping = remap(mapping, bytes, wanted);
        bytes = wanted;
    }
    if (size) std::memcpy(mapping, heap, size);
    std::free(heap);
    wanted = bytes;
    return mapping;
}

std::size_t shrunk(char* data, std::size_t size, std::size_t capacity) {
    const std::size_t needed = pages(std::max<std::size_t>(size, 1));
    // Shrinking in place frees the pages beyond; it never moves the mapping.
    return needed < capacity && mremap(data, capacity, needed, 0) != MAP_FAILED ? needed : capacity;
}

void unmap(char* data, std::size_t capacity) noexcept {
    kept().give(data, capacity);
}
#else
constexpr bool kMapping = false;
constexpr std::size_t kMapFrom = 0;
char* remap(char*, std::size_t, std::size_t&) {
    outOfMemory();
}
char* map(char*, std::size_t, std::size_t&) {
    outOfMemory();
}
std::size_t shrunk(char*, std::size_t, std::size_t capacity) {
    return capacity;
}
void unmap(char*, std::size_t) noexcept {}
#endif

}  // namespace

RawBuffer& RawBuffer::operator=(RawBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        mapped_ = other.mapped_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
        other.mapped_ = false;
    }
    return *this;
}

void RawBuffer::grow(std::size_t atLeast) {
    std::size_t wanted = std::max({atLeast, capacity_ * 2, std::size_t{64}});
    if (mapped_) {
        data_ = remap(data_, capacity_, wanted);
        capacity_ = wanted;
    } else if (!kMapping || wanted < kMapFrom) {
        void* p = std::realloc(data_, wanted);
        if (!p) outOfMemory();
        data_ = static_cast<char*>(p);
        capacity_ = wanted;
    } else {
        data_ = map(data_, size_, wanted);
        capacity_ = wanted;
        mapped_ = true;
    }
}

void RawBuffer::shrinkToFit() {
    if (!mapped_) {
        if (size_ == capacity_) return;
        if (size_ == 0) return release();
        if (void* p = std::realloc(data_, size_)) {
            data_ = static_cast<char*>(p);
            capacity_ = size_;
        }
        return;
    }
    capacity_ = shrunk(data_, size_, capacity_);
}

void RawBuffer::release() noexcept {
    if (mapped_)
        unmap(data_, capacity_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    mapped_ = false;
}

}  // namespace db
