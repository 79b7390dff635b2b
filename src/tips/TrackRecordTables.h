#pragma once
// The tables of the track record window: the figures by month, competition and handicap line, and the tips
// that take no part in the profit. Texts stay GBK in the record and become QStrings only when painted, so
// a history of a hundred thousand tips fills at once.
#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "tips/TrackRecord.h"

namespace qarnis::tips {

class TrackTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum class Kind { kMonths, kCompetitions, kLines, kUnpriced };

  explicit TrackTableModel(Kind kind, QObject* parent = nullptr);

  void SetRecord(std::shared_ptr<const TrackRecord> record);
  Kind TableKind() const { return kind_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  const std::vector<TrackGroup>* Groups() const;
  QString GroupCell(const TrackGroup& group, int column) const;
  QString UnpricedCell(const SettledTip& tip, int column) const;

  Kind kind_;
  std::shared_ptr<const TrackRecord> record_;
  std::vector<std::size_t> unpriced_;  // indexes into record_->tips
};

// The figures' words shown in the window and the tables: "+1.23 单位", "12.50%".
QString ProfitWords(const Tally& tally);
QString RoiWords(const Tally& tally);

}  // namespace qarnis::tips
