// While a batch runs its parts, events run between them, and what would then read the server
// waits for the batch's end: a list arriving, and the work of a list's moves coming to rest.
#include "db/Batch.h"
#include "db/Error.h"
#include "ui/DataControl.h"
#include "ui/SettledMoves.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Numbers 0 to rows - 1, read 100 at a time; counts the reads.
class CountingReader final : public db::ResultReader {
public:
    CountingReader(int rows, int& reads) : rows_(rows), reads_(reads) {}
    std::vector<db::Field> fields() override { return {{"N", db::Type::Integer, 0}}; }
    bool read(db::RecordSetBuilder& into, std::size_t) override {
        ++reads_;
        for (int i = 0; i < 100 && next_ < rows_; ++i, ++next_) {
            into.append(0, db::Value(next_));
            into.endRow();
        }
        return next_ < rows_;
    }

private:
    int rows_;
    int& reads_;
    int next_ = 0;
};

// Runs a batch of many parts whose progress lets events run, as a progress window does, and
// calls `during` at its first part.
void runBatch(const std::function<void()>& during) {
    bool first = true;
    db::runInParts(
        20,
        [&](std::size_t, std::size_t) {
            if (std::exchange(first, false)) during();
            for (int i = 0; i < 5; ++i) {
                QApplication::processEvents();
                QTest::qWait(25);
            }
        },
        [](std::size_t, std::size_t) {});
}

}  // namespace

TEST(WorkDuringABatch, AListArrivingWaitsForTheBatchsEnd) {
    int reads = 0;
    ui::DataControl control;
    QSignalSpy loaded(&control, &ui::DataControl::loaded);
    control.setRecordSet(db::RecordSet::arriving(std::make_unique<CountingReader>(1000, reads), 100, nullptr));
    const int readsBefore = reads;
    ASSERT_TRUE(control.isArriving());
    bool refused = false;
    runBatch([&] {
        try {
            db::requireNoBatchRunning();
        } catch (const db::Error&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused) << "a statement was let through while the batch ran";
    EXPECT_EQ(reads, readsBefore) << "the list read on while the batch ran";
    EXPECT_EQ(loaded.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }));
    EXPECT_EQ(control.recordSet().rowCount(), 1000u);
    EXPECT_NO_THROW(db::requireNoBatchRunning());
}

TEST(WorkDuringABatch, TheWorkOfSettledMovesWaitsForTheBatchsEnd) {
    QWidget view;
    int runs = 0;
    ui::SettledMoves moves(&view, [&] { ++runs; }, &view);
    runBatch([&] { moves.moved(); });
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }));
    QTest::qWait(60);
    EXPECT_EQ(runs, 1);
}
