// What the programmer window's files share: the message lines of its own captions, its colours
// and the small conversions between the message file's CP1252 and the widgets' text.
#pragma once
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <chrono>
#include <string>

#include "common/textfile.h"

namespace ky::window {

// Message lines of the panel titles and the About text.
constexpr int kPanelNewPartLine = 37;
constexpr int kPanelCalibrationLine = 38;
constexpr int kPanelEditLine = 39;
constexpr int kAboutLine = 52;
// Captions added to the message file's free lines, so that they follow the language too.
constexpr int kSpeedDefaultLine = 124, kSpeedSlowLine = 125, kSpeedFastLine = 126;
constexpr int kBoardLine = 127, kOkLine = 128, kNoPortLine = 129;
constexpr int kNewValueLine = 130, kValueExampleLine = 131;
inline const QColor kLime{0x00, 0xFF, 0x00};
inline const QColor kButtonFace{0xF0, 0xF0, 0xF0};

inline QString fromCp(const std::string& s) { return QString::fromStdString(cp1252ToUtf8(s)); }
inline QString stripAmpersand(QString s) { return s.remove('&'); }

inline void colour(QLabel* label, const QColor& background) {
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, background);
  label->setPalette(p);
}

}  // namespace ky::window
