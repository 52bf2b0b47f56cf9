// The actor list's rows: sorted the way the windowless list sorts them, whether the lines come
// in one batch or many, on the window's thread or from a job's.
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/actor_list_feed.h"
#include "app/ui/actor_list_model.h"
#include "app/ui/ui_test_support.h"

namespace tarvox {
namespace {

std::vector<std::string> Names(const ActorListModel& model) {
    std::vector<std::string> names;
    for (std::size_t row = 0; row < model.Count(); ++row) names.push_back(model.LineAt(static_cast<int>(row))->name);
    return names;
}

// Mixed case, names equal but for case, and bytes above 0x7F.
const std::vector<std::string> kNames = {
    "b.adr",   "A.adr",  "Hero.adr", "a.adr", "B.adr", "hero.adr", "\xC3\xA9t\xC3\xA9.adr",
    "Zed.adr", "_x.adr", "HERO.adr", "m.adr"};

TEST(ActorList, BatchesMergeInTheOrderOfTheWindowlessList) {
    SortedActorList reference;
    for (const std::string& name : kNames) reference.AddLine(name.c_str(), nullptr);
    std::vector<std::string> expected;
    for (const ActorLine& line : reference.Lines()) expected.push_back(line.name);

    for (std::size_t batch : {std::size_t{1}, std::size_t{3}, kNames.size()}) {
        SCOPED_TRACE(batch);
        ActorListModel model;
        {
            ActorListFeed feed(model, batch);
            for (const std::string& name : kNames) ASSERT_TRUE(feed.AddLine(name.c_str(), nullptr));
        }
        EXPECT_EQ(Names(model), expected);
    }
}

TEST(ActorList, AJobsLinesArriveAfterItsClearWithTheirEntries) {
    ActorListModel model;
    PackEntry entries[2];
    {
        ActorListFeed feed(model);
        feed.AddLine("Stale.adr", &entries[0]);
    }
    ASSERT_EQ(model.Count(), 1u);

    constexpr int kLines = 10000;
    std::thread job([&] {
        ActorListFeed feed(model, 128);
        feed.AddLine("Dropped.adr", &entries[0]);
        feed.Clear();  // as a filtered listing starts
        for (int i = kLines - 1; i >= 0; --i) {
            const std::string name = "Actor_" + std::to_string(100000 + i) + ".adr";
            feed.AddLine(name.c_str(), &entries[1]);
        }
    });
    job.join();
    // Nothing reaches the rows until the window's thread takes the queued batches.
    EXPECT_EQ(Names(model), std::vector<std::string>{"Stale.adr"});
    QCoreApplication::processEvents();

    ASSERT_EQ(model.Count(), static_cast<std::size_t>(kLines));
    EXPECT_EQ(model.LineAt(0)->name, "Actor_100000.adr");
    EXPECT_EQ(model.LineAt(kLines - 1)->name, "Actor_" + std::to_string(100000 + kLines - 1) + ".adr");
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data().toString().toStdString(), "Actor_100000.adr");
    EXPECT_EQ(first.data(ActorListModel::kEntryRole).value<quintptr>(), reinterpret_cast<quintptr>(&entries[1]));
    EXPECT_EQ(model.LineAt(kLines), nullptr);
    EXPECT_EQ(model.LineAt(-1), nullptr);
}

}  // namespace
}  // namespace tarvox
