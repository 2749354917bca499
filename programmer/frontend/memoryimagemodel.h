// The programmer's memory grid as a table model: a header row of column offsets, a header column
// of row addresses, and 16 words (or data bytes) per row of the image the window works on.
// The view asks for each visible cell; a refresh signals only the rows whose text changed.
#pragma once
#include <QAbstractTableModel>
#include <array>
#include <cstdint>
#include <set>

#include "common/memimage.h"

class MemoryImageModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kRows = 513;  // the header row and 8192 words / 16
  static constexpr int kColumns = 18;
  static constexpr int kCellsPerRow = 16;

  explicit MemoryImageModel(const ky::MemoryImage& image, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Takes the image as it is now, shown as code words under the device's mask or as data bytes;
  // dataChanged goes out once per row whose text differs from what the view shows.
  void refresh(bool dataView, unsigned wordMask);
  // The cell being edited is shown red until it is clicked.
  void setMarked(const QModelIndex& index, bool marked);
  bool dataView() const { return m_dataView; }

  // The image address a cell shows; -1 for the header row and columns.
  static int addressAt(int row, int column);

 private:
  QString cellText(int row, int column) const;
  void rowChanged(int row);

  const ky::MemoryImage& m_image;
  bool m_dataView = false;
  std::array<uint16_t, ky::kProgramMemoryWords> m_shown{};
  std::set<int> m_marked;  // row * kColumns + column
};
