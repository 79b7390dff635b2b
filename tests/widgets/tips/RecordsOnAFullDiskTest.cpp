// History and notice pushes while the data folder refuses writes, on a small disk of the test's own: full,
// or read-only. Everything pushed is shown, nothing in the files is touched meanwhile, and once the disk
// takes writes again the files hold every record, newest first, in front of what they held.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTreeWidget>
#include <memory>

#include "PrivateNamespaces.h"
#include "QtWaitUntil.h"
#include "TipsFixture.h"

namespace qarnis::tips {
namespace {

using qarnis::testing::ReadFile;
using qarnis::testing::SmallDisk;
using qarnis::testing::WriteFile;

enum class Fault { Full, ReadOnly };

const std::string& PrivateMounts() {
  static const std::string why = qarnis::testing::EnterPrivateMounts();
  return why;
}

class RecordsOnAFullDiskTest : public TipsFixture, public ::testing::WithParamInterface<Fault> {
 protected:
  void SetUp() override {
    if (!PrivateMounts().empty()) GTEST_SKIP() << PrivateMounts();
    disk_ = std::make_unique<SmallDisk>(folder_.Path(), 256);
    ASSERT_TRUE(disk_->Mounted());
    flushRetryMs_ = 20;
    TipsFixture::SetUp();
  }
  void TearDown() override {
    if (disk_) TipsFixture::TearDown();
  }
  void Break() {
    if (GetParam() == Fault::Full) {
      ASSERT_TRUE(disk_->Fill());
    } else {
      ASSERT_TRUE(disk_->RemountReadOnly(true));
    }
  }
  void Mend() {
    if (GetParam() == Fault::Full) {
      disk_->Free();
    } else {
      ASSERT_TRUE(disk_->RemountReadOnly(false));
    }
  }
  std::unique_ptr<SmallDisk> disk_;
};

TEST_P(RecordsOnAFullDiskTest, PushesWaitInMemoryAndReachTheFilesNewestFirstOnceTheDiskTakesWrites) {
  const std::string oldHistory = HistoryLine(2) + "\r\n" + HistoryLine(1) + "\r\n";
  const std::string oldNotices = NoticeLine(1) + "\r\n";
  WriteFile(HistoryPath(), oldHistory);
  WriteFile(NoticesPath(), oldNotices);
  QSignalSpy told(controller_.get(), &TipsController::WritesWaitingChanged);
  Break();

  for (int n = 11; n <= 15; ++n) controller_->HistoryPush(HistoryLine(n));
  controller_->NoticePush(NoticeLine(9));

  // Shown as received, the files untouched, and said once.
  for (int row = 1; row <= 5; ++row)
    EXPECT_EQ(Grid().CellBytes(row, 1), G("时间" + std::to_string(16 - row)));
  EXPECT_EQ(Grid().CellBytes(6, 1), G("时间2"));
  EXPECT_EQ(Grid().CellBytes(7, 1), G("时间1"));
  ASSERT_EQ(widgets_.notices->topLevelItemCount(), 2);
  EXPECT_EQ(widgets_.notices->topLevelItem(0)->text(0), QStringLiteral("公告9"));
  EXPECT_EQ(ReadFile(HistoryPath()), oldHistory);
  EXPECT_EQ(ReadFile(NoticesPath()), oldNotices);
  EXPECT_TRUE(controller_->WritesWaiting());
  ASSERT_EQ(told.count(), 1);
  EXPECT_EQ(told.at(0).at(0).toBool(), true);

  Mend();
  EXPECT_TRUE(qarnis::testing::QtWaitUntil([&] { return !controller_->WritesWaiting(); },
                                           "the waiting records to be written"));
  std::string pushed;
  for (int n = 15; n >= 11; --n) pushed += HistoryLine(n) + "\r\n";
  EXPECT_EQ(ReadFile(HistoryPath()), pushed + oldHistory);
  EXPECT_EQ(ReadFile(NoticesPath()), NoticeLine(9) + "\r\n" + oldNotices);
  ASSERT_EQ(told.count(), 2);
  EXPECT_EQ(told.at(1).at(0).toBool(), false);
}

INSTANTIATE_TEST_SUITE_P(Faults, RecordsOnAFullDiskTest, ::testing::Values(Fault::Full, Fault::ReadOnly),
                         [](const auto& info) {
                           return std::string(info.param == Fault::Full ? "Full" : "ReadOnly");
                         });

}  // namespace
}  // namespace qarnis::tips
