#pragma once
// The tips side of the main window: the three holders, the pushes and fills of the recommendations list,
// the history grid and the notices list, and the double-clicks that open the detail windows. Everything
// runs on the window thread; every path that pauses the live feed resumes it before it returns.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "tips/HistoryGridModel.h"
#include "tips/HitRate.h"
#include "tips/MatchWindow.h"
#include "tips/NoticeDetailWindow.h"

class QLabel;
class QTableView;
class QTreeWidget;
class QWidget;

namespace qarnis::tips {

inline constexpr int kRecentHistoryLines = 50;
inline constexpr int kRecentNoticeLines = 30;

struct TipsWidgets {
  QTreeWidget* recommendations = nullptr;
  QTreeWidget* notices = nullptr;
  QTableView* historyGrid = nullptr;
  // The caption line over the grid: `recent` ("最近50场历史记录") for an ordinary account; for the special
  // one the full history's total, counts and hit rate in its place.
  QLabel* total = nullptr;  // "总场次 N场："
  QLabel* recent = nullptr;
  QLabel* win = nullptr;  // "赢:N"; the four after it likewise
  QLabel* halfWin = nullptr;
  QLabel* push = nullptr;
  QLabel* loss = nullptr;
  QLabel* halfLoss = nullptr;
  QLabel* rateCaption = nullptr;  // "命中率："
  QLabel* rate = nullptr;         // the hit rate, "62.5%"
};

struct TipsHooks {
  std::function<void()> pauseLiveFeed;
  std::function<void()> resumeLiveFeed;
  std::function<void(const QString& word)> announceNews;  // the chime and the pop-up, as the switches say
  std::function<std::string()> accountName;               // GBK text of the account box, read when needed
  std::string historyFile;                                // from ClientEnvironment
  std::string noticesFile;
  int settleSteps = 10;  // the one-second wait before a history view is rebuilt
  int settleStepMs = 100;
  int flushRetryMs = 10000;  // how often records waiting for a refused folder are tried again
};

class RecordStore;

class TipsController : public QObject {
  Q_OBJECT
 public:
  // Configures the two lists and the grid (51 rows: the header row and 50 records) and connects the
  // double-clicks. The detail windows open modally over `dialogParent`.
  TipsController(TipsWidgets widgets, TipsHooks hooks, QWidget* dialogParent);
  ~TipsController() override;

  void DataPush(const std::string& field1);     // "ShuJuTuiSong"
  void EmptyPush();                             // "TuiSongKongShuJu"
  void HistoryPush(const std::string& field1);  // "LiShuDuiCuo"
  void NoticePush(const std::string& field1);   // "LiShiGongGao"

  // The first-login data: the holders are emptied, the views reset when the connect button opened the link,
  // the three payloads put into the holders, and the fill shows them. The live feed is paused before (by the
  // dispatcher) and the fill resumes it once, at its end.
  void EmptyHolders();
  // Deletes the rows of both lists, clears the grid and applies the layout to its first 51 rows.
  void ResetViews();
  void SetHolders(const std::string& recommendations, const std::string& history, const std::string& notices);
  void FillFirstLoginData();

  // The special account's full history from its login reply: the grid shows every record with the counts
  // and the hit rate. An empty text changes nothing, and leaves the live feed alone.
  void ShowFullHistory(const std::string& fullHistory);

  void ApplyHistoryGridLayout(int lastRow);

  // What the three lists were last filled from, GBK, as received or as read back from the files.
  const std::string& RecommendationsHolder() const { return recommendationsHolder_; }
  const std::string& HistoryHolder() const { return historyHolder_; }
  const std::string& NoticesHolder() const { return noticesHolder_; }

  HistoryGridModel* HistoryModel() { return model_; }

  // Records are waiting in memory because the data folder refused to write them.
  bool WritesWaiting() const;
  SelectedMatch& Selected() { return selectedMatch_; }

  // The double-click handlers (also reachable directly).
  void OpenMatchFromRecommendations();
  void OpenMatchFromHistory();
  void OpenNoticeDetail();

 signals:
  // The data folder began refusing writes (records wait in memory), or took everything that waited.
  void WritesWaitingChanged(bool waiting);

 private:
  // Holds the live feed still while a view is rebuilt and resumes it on every way out of the rebuild. Holds
  // nest: an inner one pauses again (a pause is a state) but only the outermost resumes. When the controller
  // is destroyed during the rebuild (the window closed in the settle), the hold touches nothing.
  class LiveFeedHold {
   public:
    enum class Start { Pause, AlreadyPaused };
    LiveFeedHold(TipsController& owner, Start start);
    ~LiveFeedHold();
    LiveFeedHold(const LiveFeedHold&) = delete;
    LiveFeedHold& operator=(const LiveFeedHold&) = delete;

   private:
    TipsController& owner_;
    std::weak_ptr<bool> alive_;
    bool outermost_;
  };

  void Pause();
  void Resume();
  // After every write: tells a change of WritesWaiting and keeps the retry running while anything waits.
  void NoteWrites();
  void Announce(const QString& word);
  bool IsSpecialAccount() const;
  // The fills of the pushes: each rebuilds its view from its holder; the push's hold resumes the live feed.
  void FillRecommendations();
  void FillRecentHistory();
  void FillFullHistory();
  void FillNotices();
  // Rows 1.. from the history holder; counts the results when `counts` is given.
  void FillGridRows(ResultCounts* counts);
  void AppendRecommendationRows();
  void AppendNoticeRows();
  // Waits in steps, handling window events; false when the controller was destroyed meanwhile.
  bool Settle();
  // Sizes the statistics labels to their new texts, left to right, each moved right only as far as the
  // one before it reaches.
  void FitStatisticsRow();

  // The three holders of the pushed texts, GBK; written only here.
  std::string recommendationsHolder_;
  std::string historyHolder_;
  std::string noticesHolder_;
  TipsWidgets w_;
  TipsHooks hooks_;
  QPointer<QWidget> dialogParent_;
  HistoryGridModel* model_;
  SelectedMatch selectedMatch_;
  SelectedNotice selectedNotice_;
  std::shared_ptr<bool> alive_;
  int holds_ = 0;  // live-feed holds open now
  std::unique_ptr<RecordStore> historyStore_;
  std::unique_ptr<RecordStore> noticesStore_;
  QTimer flushRetry_;
  bool writesWaiting_ = false;
  static constexpr std::size_t kStatisticsLabels = 8;
  // The middle of the history grid's group on the statistics row's parent.
  int HistoryGroupCentre() const;

  std::array<int, kStatisticsLabels> statisticsX_{};  // where the window placed each statistics label
  int statisticsCentre_ = 0;                          // and the group's middle then
};

}  // namespace qarnis::tips
