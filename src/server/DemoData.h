#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace server {

struct DemoOptions {
    std::size_t rows = 20000;  // project transactions; every other volume follows from it
    std::uint64_t seed = 20011;
};

// Creates the three databases in FOLDER and fills them with the same data for the same options.
void createDemoServer(const std::filesystem::path& folder, const DemoOptions& options);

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
