/*
 * Presents the memory image as a grid of 513 rows by 18 columns. Row 0 and column 0 are headers,
 * columns 1-16 show one code word or data byte each, and the last column stays blank. m_shown
 * caches the value last put on screen for each address: refresh compares the live image with it
 * and signals only the rows that differ, while data() reads only the cache. Marked cells are kept
 * as row*kColumns+column keys and drawn red through the background role.
 */
#include "memoryimagemodel.h"

#include <QColor>

#include "common/objfile.h"

namespace {
const QColor kHeaderColour(0x00, 0xFF, 0x00);
}

MemoryImageModel::MemoryImageModel(const ky::MemoryImage& image, QObject* parent)
    : QAbstractTableModel(parent), m_image(image) {
  // The cache starts as blank words, so the first refresh signals only the rows whose image words
  // differ from blank; the 0x3FFF mask matches the one passed to that refresh.
  m_shown.fill(ky::kBlankWord & 0x3FFF);
  refresh(false, 0x3FFF);
}

int MemoryImageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRows; }

int MemoryImageModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// Example: row 2, column 3 gives (2-1)*16 + (3-1) = 18. Column 17 and the header row and column
// give -1.
int MemoryImageModel::addressAt(int row, int column) {
  if (row < 1 || row >= kRows || column < 1 || column > kCellsPerRow) return -1;
  return (row - 1) * kCellsPerRow + (column - 1);
}

QString MemoryImageModel::cellText(int row, int column) const {
  if (row == 0 && column >= 1 && column <= kCellsPerRow)
    return "  " + QString::fromStdString(ky::hexByteText(column - 1));
  if (column == 0 && row > 0) return QString::fromStdString(ky::hexWordText((row - 1) * kCellsPerRow));
  const int address = addressAt(row, column);
  if (address < 0) return {};
  // In the data view, cells past the data image stay empty, so fewer rows are filled than in the
  // code view.
  if (m_dataView) {
    if (address >= ky::kDataImageBytes) return {};
    return QString::fromStdString(ky::hexByteText(m_shown[address]));
  }
  return QString::fromStdString(ky::hexWordText(m_shown[address]));
}

QVariant MemoryImageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), column = index.column();
  if (role == Qt::DisplayRole) return cellText(row, column);
  if (role == Qt::BackgroundRole) {
    if (row == 0 || column == 0) return kHeaderColour;
    if (m_marked.count(row * kColumns + column)) return QColor(Qt::red);
  }
  return {};
}

void MemoryImageModel::rowChanged(int row) { emit dataChanged(index(row, 1), index(row, kCellsPerRow)); }

void MemoryImageModel::refresh(bool dataView, unsigned wordMask) {
  // Switching between words and bytes changes the text format of every cell, so every row is
  // signalled even where the cached value is the same.
  const bool wholeGrid = dataView != m_dataView;
  m_dataView = dataView;
  const int cells = dataView ? ky::kDataImageBytes : ky::kProgramMemoryWords;
  for (int row = 1; row < kRows; ++row) {
    bool changed = wholeGrid;
    for (int c = 0; c < kCellsPerRow; ++c) {
      const int address = (row - 1) * kCellsPerRow + c;
      // Addresses beyond the current memory cache 0. Code words are cut to the device's mask, so
      // 0x3FFF under mask 0x0FFF is shown as 0FFF.
      const uint16_t value = address >= cells ? 0
                             : dataView       ? m_image.data[address]
                                              : static_cast<uint16_t>(m_image.code[address] & wordMask);
      if (value != m_shown[address]) {
        m_shown[address] = value;
        changed = true;
      }
    }
    if (changed) rowChanged(row);
  }
}

void MemoryImageModel::setMarked(const QModelIndex& index, bool marked) {
  if (addressAt(index.row(), index.column()) < 0) return;
  const int key = index.row() * kColumns + index.column();
  // An unchanged state sends no signal. Header cells are refused above, so keys name only real
  // cells; row 2, column 3 is key 39.
  if (marked == (m_marked.count(key) > 0)) return;
  if (marked) m_marked.insert(key);
  else m_marked.erase(key);
  emit dataChanged(index, index, {Qt::BackgroundRole});
}
