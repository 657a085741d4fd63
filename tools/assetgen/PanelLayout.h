// Where the screens put their controls and labels on the panel images. Points are px from
// the panel's centre, y up, as the screen code places them (assets/LAYOUT.md lists the same
// numbers for the screens' authors).
#pragma once

namespace assetgen::layout {

// Result panel (pauseui/overback.png, 560 x 520).
constexpr double kScoreRowY = 120;      // the run's score: caption and label line
constexpr double kBestRowY = 35;        // the best score: caption and label line
constexpr double kCaptionRightX = -35;  // captions end here (right-aligned)
constexpr double kSlotLeftX = -20;      // the slot behind a label starts here
constexpr double kSlotWidth = 250;      // px
constexpr double kSlotHeight = 72;      // px
constexpr double kLabelLeftX = -5;      // a label's left-middle point
constexpr double kResultAgainY = -75;   // play-again button centre
constexpr double kResultMainY = -180;   // title button centre

// Pause panel (pauseui/bg.png, 520 x 460).
constexpr double kPauseResumeY = 80;   // resume button centre
constexpr double kPauseSwitchY = -25;  // the two switches' centres
constexpr double kPauseSwitchDX = 60;  // effect switch at -DX, music switch at +DX
constexpr double kPauseMainY = -130;   // title button centre

// Ribbon heights at the panels' tops.
constexpr double kRibbonHeight = 64;  // px

}  // namespace assetgen::layout
