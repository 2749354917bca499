// DuraDidi: the timing calculator's window over utilities/core/calculator.h.
#pragma once
#include <QWidget>

#include "utilities/core/calculator.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTableWidget;

namespace ky::utilities {

class DuraDidiForm : public QWidget {
  Q_OBJECT
 public:
  // explicit stops a Language from turning into a form implicitly; with no parent the form is a
  // top-level window.
  explicit DuraDidiForm(Language language, QWidget* parent = nullptr);
  CalculatorInput input() const;

 private:
  void build();
  void connectAll();
  void recalculate();

  Language m_language;
  // Each widget pointer starts as nullptr and holds nothing until it is assigned.
  QDoubleSpinBox* m_xtal = nullptr;
  QComboBox* m_core = nullptr;
  QSpinBox* m_baud = nullptr;
  QSpinBox* m_period = nullptr;
  QDoubleSpinBox* m_clk1 = nullptr;
  QSpinBox* m_pulse = nullptr;
  QSpinBox* m_tone = nullptr;
  QSpinBox* m_toneMs = nullptr;
  QTableWidget* m_results = nullptr;
};

}  // namespace ky::utilities
