// The banner source as dots: every glyph of the welcome text must stay a shape of its own.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainter>
#include <map>
#include <set>
#include <vector>

#include "app/HeaderBanner.h"

namespace qarnis::app {
namespace {

bool Ink(const QImage& image, int x, int y) {
  return (image.pixel(x, y) & 0xFFFFFF) != (kBannerBackground & 0xFFFFFF);
}

// The marks of the text: groups of ink pixels touching each other, diagonals included, as dots on the
// display are seen. Each mark is the list of its columns.
std::vector<std::set<int>> Marks(const QImage& image) {
  std::vector<std::vector<int>> label(static_cast<std::size_t>(image.height()),
                                      std::vector<int>(static_cast<std::size_t>(image.width()), -1));
  std::vector<std::set<int>> marks;
  for (int y0 = 0; y0 < image.height(); ++y0) {
    for (int x0 = 0; x0 < image.width(); ++x0) {
      if (!Ink(image, x0, y0) || label[y0][x0] >= 0) continue;
      const int id = static_cast<int>(marks.size());
      marks.emplace_back();
      std::vector<QPoint> stack{{x0, y0}};
      label[y0][x0] = id;
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        marks[id].insert(p.x());
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = p.x() + dx;
            const int y = p.y() + dy;
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
            if (!Ink(image, x, y) || label[y][x] >= 0) continue;
            label[y][x] = id;
            stack.push_back({x, y});
          }
        }
      }
    }
  }
  return marks;
}

TEST(HeaderBannerTest, EveryGlyphOfTheWelcomeIsASeparateReadableShape) {
  const QStringList families = QFontDatabase::families();
  ASSERT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei")));
  ASSERT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
  const QString text = QStringLiteral("欢迎登录Qarnis");
  QWidget parent;
  BannerSource source(&parent);
  source.WriteText(text);
  const QImage& image = source.Image();

  // Nothing of the text falls outside the source: written on a larger canvas, its ink stays in 144 x 16.
  QImage large(400, 60, QImage::Format_RGB32);
  large.fill(kBannerBackground);
  {
    QPainter painter(&large);
    painter.setFont(BannerSource::Font());
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2, 2 + QFontMetrics(BannerSource::Font()).ascent()), text);
  }
  for (int y = 0; y < large.height(); ++y) {
    for (int x = 0; x < large.width(); ++x) {
      if (Ink(large, x, y)) {
        ASSERT_TRUE(x < 144 && y < 16) << "ink cut off at " << x << "," << y;
      }
    }
  }

  // Each character's cell, from its advance; no mark may reach into a neighbour's cell.
  const QFontMetrics metrics(BannerSource::Font());
  std::vector<int> cellStart;
  for (int i = 0; i <= text.size(); ++i) cellStart.push_back(2 + metrics.horizontalAdvance(text.left(i)));
  auto cellOf = [&](int x) {
    for (int i = 0; i < text.size(); ++i)
      if (x >= cellStart[i] && x < cellStart[i + 1]) return i;
    return -1;
  };
  std::map<int, int> marksPerCell;
  for (const std::set<int>& mark : Marks(image)) {
    const int first = cellOf(*mark.begin());
    const int last = cellOf(*mark.rbegin());
    EXPECT_EQ(first, last) << "a mark joins characters " << first << " and " << last;
    ++marksPerCell[first];
  }
  for (int i = 0; i < 4; ++i) EXPECT_GT(marksPerCell[i], 0) << "CJK character " << i << " drew nothing";
  // Q a r n i s: the dot of the i stands apart from its stem, every other letter is one stroke.
  const int latin[] = {1, 1, 1, 1, 2, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(marksPerCell[4 + i], latin[i]) << text.mid(4 + i, 1).toStdString();
}

}  // namespace
}  // namespace qarnis::app
