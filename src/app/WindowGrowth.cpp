#include "app/WindowGrowth.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace qarnis::app {
namespace {

// The room the window gained over its laid-out size, and how the tips page splits the height between its
// two tall lists, in proportion to their laid-out heights (178 and 336).
struct Room {
  int width = 0;
  int height = 0;
  int upper = 0;  // to the recommendations
  int lower = 0;  // to the history grid

  Room(QSize size, QSize layoutSize)
      : width(std::max(0, size.width() - layoutSize.width())),
        height(std::max(0, size.height() - layoutSize.height())),
        upper(height * 178 / (178 + 336)),
        lower(height - upper) {}
};

enum class Gain { None, Width, Height, Upper, Lower };

int Of(const Room& room, Gain gain) {
  switch (gain) {
    case Gain::None:
      return 0;
    case Gain::Width:
      return room.width;
    case Gain::Height:
      return room.height;
    case Gain::Upper:
      return room.upper;
    case Gain::Lower:
      return room.lower;
  }
  return 0;
}

// A control whose place or size takes a part of the room.
struct Stretch {
  const char* name;
  Gain x, y, width, height;
};

// A caption on a group's top edge: it keeps its place relative to the middle of the group's top edge.
struct Follow {
  const char* name;
  const char* group;
};

constexpr Gain N = Gain::None, W = Gain::Width, H = Gain::Height, U = Gain::Upper, L = Gain::Lower;

const Stretch kStretches[] = {
    {"选择夹1", N, N, W, H},
    // 今日推介: the notices widen, the settings and login groups stay at their right; the recommendations and
    // the history share the height; the notice line stays at the bottom.
    {"分组框1", N, N, W, N},
    {"超级列表框4", N, N, W, N},
    {"分组框_相关设置", W, N, N, N},
    {"分组框_账号申请登录", W, N, N, N},
    {"分组框2", N, N, W, U},
    {"超级列表框3", N, N, W, U},
    {"分组框_全部比赛场次2", N, U, W, L},
    {"高级表格_球赛历史", N, N, W, L},
    {"编辑框2", N, H, W, N},
    // 即时比分
    {"分组框_全部比赛场次", N, N, W, H},
    {"超级列表框1", N, N, W, H},
};

// The column of a list whose texts run longest takes the width the list gained, so they read whole; at the
// laid-out size every column keeps its width. The live list's two team columns share it.
enum class Share { All, FirstHalf, SecondHalf };

struct Widen {
  const char* view;
  int column;
  Share share;
};

const Widen kWidens[] = {
    {"超级列表框4", 0, Share::All},         // the notice text
    {"超级列表框3", 13, Share::All},        // the core reasons
    {"高级表格_球赛历史", 15, Share::All},  // the core reasons
    {"超级列表框1", 3, Share::FirstHalf},   // the first team
    {"超级列表框1", 5, Share::SecondHalf},  // the second team
};

int Of(int width, Share share) {
  switch (share) {
    case Share::All:
      return width;
    case Share::FirstHalf:
      return width / 2;
    case Share::SecondHalf:
      return width - width / 2;
  }
  return 0;
}

QHeaderView* ColumnHeader(QWidget* view) {
  if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
  return nullptr;
}

const Follow kFollows[] = {
    {"标签5", "分组框2"},
    {"标签7", "分组框_全部比赛场次2"},
    {"标签6", "分组框_全部比赛场次2"},
    {"标签_赢", "分组框_全部比赛场次2"},
    {"标签_赢半", "分组框_全部比赛场次2"},
    {"标签_走", "分组框_全部比赛场次2"},
    {"标签_输", "分组框_全部比赛场次2"},
    {"标签_输半", "分组框_全部比赛场次2"},
    {"标签_命中率", "分组框_全部比赛场次2"},
    {"标签_命中率的率", "分组框_全部比赛场次2"},
    {"标签4", "分组框_全部比赛场次"},
};

QPoint TopMiddle(const QRect& r) { return {r.center().x(), r.top()}; }

class Growth : public QObject {
 public:
  Growth(QWidget* client, QSize layoutSize) : QObject(client), client_(client), layoutSize_(layoutSize) {
    for (const Stretch& s : kStretches) {
      if (QWidget* w = Named(s.name)) stretched_.push_back({w, s, w->geometry()});
    }
    for (const Follow& f : kFollows) {
      QWidget* caption = Named(f.name);
      QWidget* group = Named(f.group);
      if (caption != nullptr && group != nullptr)
        followers_.push_back({caption, group, group->geometry(), QPoint()});
    }
    for (const Widen& w : kWidens) {
      if (QHeaderView* header = ColumnHeader(Named(w.view))) AddWidened(header, w);
    }
    client_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == client_ && event->type() == QEvent::Resize) Place();
    return false;
  }

 private:
  struct Stretched {
    QPointer<QWidget> widget;
    Stretch rule;
    QRect laidOut;
  };
  struct Follower {
    QPointer<QWidget> caption;
    QPointer<QWidget> group;
    QRect groupLaidOut;
    QPoint applied;  // how far the caption has been moved so far
  };

  struct Widened {
    QPointer<QHeaderView> header;
    Widen rule;
    int applied = 0;   // the width added so far
    int laidOut = -1;  // the column's width before the first addition
    bool resizing = false;
  };

  QWidget* Named(const char* name) const { return client_->findChild<QWidget*>(QString::fromUtf8(name)); }

  void AddWidened(QHeaderView* header, const Widen& rule) {
    auto widened = std::make_shared<Widened>(Widened{header, rule});
    widened_.push_back(widened);
    // A width set anew by its owner (the history grid's layout after each push) gets the added width back;
    // columns the user may drag are left to the user.
    connect(header, &QHeaderView::sectionResized, this, [widened](int column, int, int size) {
      if (widened->resizing || column != widened->rule.column || widened->applied == 0 ||
          widened->header->sectionResizeMode(column) != QHeaderView::Fixed)
        return;
      Resize(*widened, size + widened->applied);
    });
  }

  static void Resize(Widened& w, int size) {
    w.resizing = true;
    w.header->resizeSection(w.rule.column, std::max(size, 0));
    w.resizing = false;
  }

  void Place() {
    const Room room(client_->size(), layoutSize_);
    for (const Stretched& s : stretched_) {
      if (s.widget.isNull()) continue;
      const QRect r = s.laidOut;
      s.widget->setGeometry(r.x() + Of(room, s.rule.x), r.y() + Of(room, s.rule.y),
                            r.width() + Of(room, s.rule.width), r.height() + Of(room, s.rule.height));
    }
    // The captions move by what their group's top middle moved; the statistics among them may stand further
    // right than laid out, where their texts pushed them.
    for (Follower& f : followers_) {
      if (f.caption.isNull() || f.group.isNull()) continue;
      const QPoint shift = TopMiddle(f.group->geometry()) - TopMiddle(f.groupLaidOut);
      f.caption->move(f.caption->pos() + shift - f.applied);
      f.applied = shift;
    }
    for (const auto& w : widened_) {
      if (w->header.isNull()) continue;
      const int add = Of(room.width, w->rule.share);
      if (add == w->applied) continue;
      const int size = w->header->sectionSize(w->rule.column);
      if (w->laidOut < 0) w->laidOut = size - w->applied;
      // A column the user narrowed meanwhile still gets back at least its laid-out width.
      Resize(*w, std::max(size + add - w->applied, w->laidOut + add));
      w->applied = add;
    }
  }

  QWidget* client_;
  QSize layoutSize_;
  std::vector<Stretched> stretched_;
  std::vector<Follower> followers_;
  std::vector<std::shared_ptr<Widened>> widened_;
};

}  // namespace

void GrowListsWithWindow(QWidget* client, QSize layoutSize) { new Growth(client, layoutSize); }

}  // namespace qarnis::app
