// The memory grid's model without a view: what each cell shows, and which rows a refresh signalCount.
#include <gtest/gtest.h>

#include <QColor>
#include <set>

#include "memoryimagemodel.h"

using namespace ky;

namespace {

// Records how many dataChanged signals were emitted and every row each of them covered.
struct ChangedRows {
  std::set<int> rows;
  int signalCount = 0;
  explicit ChangedRows(MemoryImageModel& model) {
    // The lambda captures this, so the recorder has to stay at its address for as long as the
    // model can emit.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& from, const QModelIndex& to) {
                       ++signalCount;
                       // The range includes to.row(): a signal for rows 2 to 4 adds 2, 3 and 4.
                       for (int r = from.row(); r <= to.row(); ++r) rows.insert(r);
                     });
  }
};

QString text(const MemoryImageModel& m, int row, int column) {
  return m.index(row, column).data().toString();
}

}  // namespace

TEST(MemoryImageModel, ShowsAddressesAndWordsSixteenToARow) {
  MemoryImage image;
  image.code[0] = 0x2804;
  image.code[0x12] = 0xFABC;  // bits above the 14-bit word are not shown
  image.code[0x1FFF] = 0x0123;
  MemoryImageModel model(image);
  model.refresh(false, 0x3FFF);
  // The 513 rows are one header row plus 8192 words at sixteen per row.
  EXPECT_EQ(model.rowCount(), 513);
  // The 18 columns are the address column, sixteen word columns and one trailing column that stays
  // empty.
  EXPECT_EQ(model.columnCount(), 18);
  struct Cell {
    int row, column;
    const char* text;
  };
  // A body cell at (row, column) shows the word at (row-1)*16 + (column-1), so (2, 3) is 0x12, and
  // its 0xFABC masked by 0x3FFF reads 3ABC. Words never written read 3FFF.
  for (Cell c : {Cell{0, 1, "  00"}, Cell{0, 16, "  0F"}, Cell{1, 0, "0000"}, Cell{2, 0, "0010"},
                 Cell{512, 0, "1FF0"}, Cell{1, 1, "2804"}, Cell{1, 2, "3FFF"}, Cell{2, 3, "3ABC"},
                 Cell{512, 16, "0123"}, Cell{0, 0, ""}, Cell{1, 17, ""}})
    EXPECT_EQ(text(model, c.row, c.column), c.text) << c.row << "," << c.column;
  model.refresh(false, 0x0FFF);  // a 12-bit part
  EXPECT_EQ(text(model, 2, 3), "0ABC");
  // The sampled header cells (0, 5) and (7, 0) are green, while the body cell (7, 5) has no
  // background.
  EXPECT_EQ(model.index(0, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
  EXPECT_EQ(model.index(7, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
  EXPECT_FALSE(model.index(7, 5).data(Qt::BackgroundRole).isValid());

  image.data[0x21] = 0x5A;
  model.refresh(true, 0x3FFF);
  // The data view uses the same address rule for bytes: (3, 2) is byte 0x21, and bytes never
  // written show FF.
  EXPECT_EQ(text(model, 3, 2), "5A");
  EXPECT_EQ(text(model, 1, 1), "FF");
  EXPECT_EQ(text(model, 17, 1), "");  // past the 256 data bytes
}

TEST(MemoryImageModel, RefreshSignalsOnlyTheRowsThatChanged) {
  MemoryImage image;
  MemoryImageModel model(image);
  ChangedRows changed(model);
  model.refresh(false, 0x3FFF);
  EXPECT_EQ(changed.signalCount, 0);  // a blank image is what a new grid shows

  image.code[0x12] = 0x0001;
  image.code[0x13] = 0x0002;
  image.code[0x1FFF] = 0x0003;
  model.refresh(false, 0x3FFF);
  // Three changed words in two rows give one signal per changed row, not one per word.
  EXPECT_EQ(changed.rows, (std::set<int>{2, 512}));
  EXPECT_EQ(changed.signalCount, 2);

  changed.rows.clear();
  image.code[0x40] = 0x7001;  // differs only in a bit the part does not have
  image.code[0x41] = 0xC002;
  model.refresh(false, 0x3FFF);
  EXPECT_EQ(changed.rows, (std::set<int>{5}));

  changed.rows.clear();
  model.refresh(true, 0x3FFF);  // code to data: every row's text changes
  // Row 0 is the header and stays the same, so exactly the 512 body rows are signalled.
  EXPECT_EQ(changed.rows.size(), 512u);
  changed.rows.clear();
  image.data[0xFF] = 0x00;
  model.refresh(true, 0x3FFF);
  // Byte 0xFF sits in row 0xFF/16 + 1 = 16.
  EXPECT_EQ(changed.rows, (std::set<int>{16}));
}

TEST(MemoryImageModel, TheEditedCellIsMarkedUntilClicked) {
  MemoryImage image;
  MemoryImageModel model(image);
  ChangedRows changed(model);
  const QModelIndex cell = model.index(2, 3);
  model.setMarked(cell, true);
  model.setMarked(cell, true);
  // Marking a cell that is already marked emits nothing more.
  EXPECT_EQ(changed.signalCount, 1);
  EXPECT_EQ(changed.rows, (std::set<int>{2}));
  EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
  model.setMarked(model.index(0, 3), true);  // headers cannot be edited
  EXPECT_EQ(changed.signalCount, 1);
  model.setMarked(cell, false);
  EXPECT_FALSE(cell.data(Qt::BackgroundRole).isValid());
  // addressAt follows the (row-1)*16 + (column-1) rule. It returns -1 for the header row, the
  // address column, column 17 and rows past 512.
  EXPECT_EQ(MemoryImageModel::addressAt(2, 3), 0x12);
  EXPECT_EQ(MemoryImageModel::addressAt(512, 16), 0x1FFF);
  for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {1, 17}, {513, 1}})
    EXPECT_EQ(MemoryImageModel::addressAt(row, column), -1);
}
