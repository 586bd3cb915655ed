#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The most transactions a demo server holds: a file of about 3.5 GB. Memory stays bounded
// whatever the size.
inline constexpr std::size_t kMaxDemoRows = 10'000'000;

struct DemoOptions {
    std::size_t rows = 20000;  // project transactions; every other volume follows from it
    std::uint64_t seed = 20011;
    // Told how far each stage has come.
    std::function<void(std::string_view stage, std::size_t done, std::size_t total)> progress = {};

    void report(std::string_view stage, std::size_t done, std::size_t total) const;
};

// The batch id of the demo's batch number BATCH (from 1001 up: one a batch, at most one a
// transaction): its digits, six or more; for an adjustment batch, whose key holds a quote, "ADJ'"
// and the number in five base-36 digits. Distinct numbers give distinct ids, each within the ten
// characters of PJTRAN.batch_id, for every batch of up to kMaxDemoRows transactions: a
// transaction's batch and line make its key unique.
std::string demoBatchId(std::size_t batch, bool adjustment);

// Creates the server in FOLDER and fills it with the same data for the same options. FOLDER must
// hold no server, unless `replace` is set. The server appears whole or not at all: it is built
// aside and moved into place, replacing the former one (of either layout) in one step.
void createDemoServer(const std::filesystem::path& folder, const DemoOptions& options, bool replace = false);

// Deterministic on every platform: no library distributions.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    int between(int lo, int hi) {
        return lo + static_cast<int>(below(static_cast<std::size_t>(hi - lo + 1)));
    }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    // An index below n where small indexes are much more likely (about a Zipf law).
    std::size_t skewed(std::size_t n);
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }

private:
    std::uint64_t state_;
};

// The master data that all three databases share.
struct DemoWorld {
    struct Vendor {
        std::string id;  // the accounting system's vendor id, five digits
        std::string name;
    };
    struct Project {
        std::string id;   // "yy-xxx"
        std::string cip;  // "125000-xxxx"
        std::string description;
        std::string globalProject;
        std::string dept;
    };
    struct GlobalPO {
        std::string number;
        std::string request;
        std::string trStatus;
        std::string log;
        std::string poNumber;
        std::size_t project;
        std::size_t vendor;
    };
    std::vector<Vendor> vendors;
    std::vector<Project> projects;
    std::vector<GlobalPO> globalPOs;

    static DemoWorld make(const DemoOptions& options, DemoRandom& random);
};

}  // namespace server
