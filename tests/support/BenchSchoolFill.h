#pragma once

class TTALVEXDB;

// The values of whole schools for the benchmarks: every class has 28 pupils
// with 300 indicator values each, and every other value has a history row.
// Pupils, indicators and periods are numbered from the constants below (no
// catalogue objects behind them); the values are generated inside the
// engine, which is fast on both the embedded and the server back end.
struct TSchoolFill {
  static constexpr int Pupils = 28;
  static constexpr int Indicators = 300;
  static constexpr int FirstPupil = 1000000;
  static constexpr int FirstIndicator = 500000;
  static constexpr int Period = 18204;  // the first year's period; year y uses Period + y
};

// years x classes classes: 5 x 40 is a school's database at full size.
void FillSchoolValues(TTALVEXDB& store, int years, int classes);
