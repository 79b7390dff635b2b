// The main window while its data folder refuses writes, on a small disk of the test's own that is full:
// pushes keep coming and showing, the user is told once without a modal box, naming the folder, and once
// the disk has room the files get everything and the warning goes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>

#include <memory>

#include "DemoTipsServer.h"
#include "MainWindowHarness.h"
#include "PrivateNamespaces.h"
#include "app/ConnectionStatus.h"
#include "app/DataFolderNotice.h"
#include "text/GbkText.h"
#include "tips/HistoryGridModel.h"
#include "tips/TipsController.h"

namespace qarnis::app {
namespace {

using namespace std::chrono_literals;
using qarnis::testing::DemoTipsServer;
using qarnis::testing::QtWaitUntil;
using qarnis::testing::ReadFile;
using qarnis::testing::SmallDisk;

// Goes between a push's tag and its body in the script's send lines.
const char* kSep = "，，，，，";

std::string History(int n) {
  const std::string k = std::to_string(n);
  // The time field is "时间n", so the grid's order can be read back by n.
  return "英超，时间" + k + "，主队" + k + "，2:1，客队" + k +
         "，0.9|半球|1.0，2.1|3.2|3.5，亚，欧，18:00，13，22，完场，赢，" + "\\\\Qarnis//理由" + k;
}
std::string Notice(int n) {
  return "公告" + std::to_string(n) + "|||||LED|||||2024-05-01 0" + std::to_string(n);
}
// A script step's text: each backslash written twice.
std::string Step(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}
std::string Gbk(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// Counting the visible boxes named DataFolderNotice checks that the warning shows exactly once.
QList<QMessageBox*> Notices() {
  QList<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QStringLiteral("DataFolderNotice") && w->isVisible())
      boxes << qobject_cast<QMessageBox*>(w);
  return boxes;
}

class DataFolderWindowTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {};

TEST_F(DataFolderWindowTest, AFullDataFolderIsToldOnceWithoutABoxAndItsRecordsReachTheFilesLater) {
  const std::string why = qarnis::testing::EnterPrivateMounts();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string data = folder.File("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
  // The small disk is mounted over the data folder, so both files below live on it.
  SmallDisk disk(data, 256);
  ASSERT_TRUE(disk.Mounted());
  environment.historyFile = data + "/LTLiShiJiLu.txt";
  environment.noticesFile = data + "/LTLiShiGongGao.txt";
  const std::string oldHistory = Gbk(History(1)) + "\r\n";
  const std::string oldNotices = Gbk(Notice(1)) + "\r\n";
  qarnis::testing::WriteFile(environment.historyFile, oldHistory);
  qarnis::testing::WriteFile(environment.noticesFile, oldNotices);
  // Each file starts with one old record, and then the disk is filled, so every later write fails.
  ASSERT_TRUE(disk.Fill());

  std::string script = "accept\n";
  // Five history pushes for n = 2..6, then one notice. The wait keeps the connection open while
  // the test runs.
  for (int n = 2; n <= 6; ++n) script += "send LiShuDuiCuo" + std::string(kSep) + Step(History(n)) + "\n";
  script += "send LiShiGongGao" + std::string(kSep) + Notice(2) + "\nwait 30000\n";
  auto server = DemoTipsServer::Scripted(script);
  WindowServices services = Services();
  services.environment = environment;
  services.environment.tipsPort = static_cast<std::uint16_t>(server->Port());
  // Waiting records are retried every 50 ms, so writing them after Free below is quick.
  services.recordRetryMs = 50;
  MainWindow& w = Open(std::move(services));
  w.show();
  auto* notices = Find<QTreeWidget>("超级列表框4");
  // Two notices means the pushed one has joined the old one, so all pushes before it have arrived.
  ASSERT_TRUE(QtWaitUntil([&] { return notices->topLevelItemCount() == 2; }, "the pushes to show", 60s));
  tips::HistoryGridModel& grid = *w.Tips().HistoryModel();
  // Newest first: row r holds time 7 - r, so row 1 holds 时间6 and row 5 holds 时间2. Row 6 is the old
  // record read from the file.
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(grid.CellBytes(row, 1), Gbk("时间" + std::to_string(7 - row)));
  EXPECT_EQ(grid.CellBytes(6, 1), Gbk("时间1"));

  // Told once, naming the folder, in a notice that holds nothing back, and in the menu bar's corner.
  const QString folderName = QString::fromStdString(data);
  ASSERT_EQ(Notices().size(), 1);
  EXPECT_EQ(Notices()[0]->text(), DataFolderNotice::Text(folderName));
  EXPECT_EQ(Notices()[0]->windowModality(), Qt::NonModal);
  EXPECT_EQ(DataFolderNotice::Text(folderName),
            QStringLiteral("无法写入数据文件夹：\n") + folderName +
                QStringLiteral("\n\n磁盘可能已满或只读。收到的历史记录和公告照常显示，并暂存在内存中；"
                               "文件夹可以写入后会自动补写，不会丢失。"));
  EXPECT_TRUE(w.Status()->WriteProblem()->isVisibleTo(w.Status()));
  EXPECT_EQ(w.Status()->WriteProblem()->text(), QStringLiteral("记录未能存盘"));
  EXPECT_TRUE(w.Status()->WriteProblem()->toolTip().contains(folderName));
  EXPECT_TRUE(messages.texts.isEmpty()) << "a modal box stood in the way of the pushes";
  // While the disk is full, the history file keeps only its old content.
  EXPECT_EQ(ReadFile(environment.historyFile), oldHistory);

  disk.Free();
  ASSERT_TRUE(QtWaitUntil([&] { return !w.Tips().WritesWaiting(); }, "the waiting records to be written"));
  std::string pushed;
  for (int n = 6; n >= 2; --n) pushed += Gbk(History(n)) + "\r\n";
  // The pushed records land newest first, in front of the old record, matching the grid's order.
  EXPECT_EQ(ReadFile(environment.historyFile), pushed + oldHistory);
  EXPECT_EQ(ReadFile(environment.noticesFile), Gbk(Notice(2)) + "\r\n" + oldNotices);
  EXPECT_TRUE(QtWaitUntil([&] { return Notices().isEmpty(); }, "the notice to go"));
  EXPECT_FALSE(w.Status()->WriteProblem()->isVisibleTo(w.Status()));
  // Destroys the window before disk leaves scope at the end of the test, while the small disk is
  // still mounted.
  window.reset();
}

}  // namespace
}  // namespace qarnis::app
