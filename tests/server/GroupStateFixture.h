#pragma once

#include "GroupInvariants.h"
#include "ServerFixture.h"

#include "server/DemoData.h"

#include <string>
#include <vector>

// A small world of stamping groups for the calls that change group state: PO records, item lines
// and check requests; stamps null, empty, blank, short and set; one group over the variance
// threshold until its extra item is hidden; one key with a quote.
class GroupStateFixture : public ServerFixture {
public:
    enum class Kind { Stamp, Rollback, Hide, Unhide, UnhideAll, UnhideGroup, Resync, Batch, PostProcess };
    struct Call {
        Kind kind;
        std::string text;
        std::int64_t group = 0;  // the group a hiding call names
    };
    struct Item {
        std::int64_t group;
        std::string locator;
    };

    // One call of the kinds above with random arguments, some of them wrong.
    Call randomCall(server::DemoRandom& random, const std::vector<std::string>& openBatches) const;
    static std::vector<std::string> openBatches(db::Session& utility);

    // Keeps every row of the three databases, and puts them back, through writes of their own:
    // open sessions see the world as it was kept.
    void keepWorld();
    void restoreWorld();

protected:
    void SetUp() override;

    static constexpr std::size_t kBlockingItem = 4;  // the third item of the second group
    std::vector<Item> items;
    std::vector<std::int64_t> groups;
};
