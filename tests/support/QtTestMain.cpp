#include "ui/WindowMemory.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Every test starts as a user's first run: no window remembers an earlier test's places, widths
// or searches.
class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ui::UserSettings().clear(); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return RUN_ALL_TESTS();
}
