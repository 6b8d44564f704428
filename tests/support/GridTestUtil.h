/*
 * Drives a TVirtualDGrid offscreen for tests. Pump repaints the widget and drains the event queue.
 * SendKey, SendMouse and Click deliver synthesized events straight to the widget. TGridBench
 * builds a shown grid whose cell texts come from a map and whose edits are recorded. A test builds
 * a bench, sends events, then pumps before it checks the texts, the stored edits or the cell
 * geometry.
 */
#pragma once
// Helpers for driving grid widgets offscreen by key and mouse events.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <map>
#include <vector>

#include "grid/uVDrawGrid.h"

inline void Pump(QWidget* w) {
  w->repaint();
  // Several passes are made so that events posted while the earlier ones were handled are also
  // delivered before the caller goes on.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

inline void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // A press or a move reports the button as held, and a release reports none. A move has no
  // causing button, so a drag is a press, then moves with the button held, then a release.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                held, mods);
  QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  SendMouse(w, QEvent::MouseButtonPress, pos, button, mods);
  SendMouse(w, QEvent::MouseButtonRelease, pos, button, mods);
}

inline QPoint CellCentre(TVirtualDGrid& g, PVirtualAxisItem row, PVirtualAxisItem col) {
  return ToQRect(g.GetCellRect(row, col)).center();
}

// A shown grid of rows x cols whose cell texts live in a map.
struct TGridBench {
  TVirtualDGrid grid;
  std::vector<PVirtualAxisItem> r, c;
  std::map<std::pair<PVirtualAxisItem, PVirtualAxisItem>, QString> texts;
  // Every edit OnValueChanged reported, in the order it came.
  std::vector<std::tuple<PVirtualAxisItem, PVirtualAxisItem, QString>> stored;

  TGridBench(int rows, int cols, int width = 600, int height = 300) {
    for (int i = 0; i < rows; ++i) r.push_back(grid.Rows->AddChild(grid.Rows->Root));
    for (int i = 0; i < cols; ++i) c.push_back(grid.Cols->AddChild(grid.Cols->Root));
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) texts[{r[i], c[j]}] = QStringLiteral("r%1c%2").arg(i).arg(j);
    // The grid asks this map for each cell's text, so a test changes what is shown by writing to
    // the map; an unknown pair is inserted with an empty text.
    grid.OnGetCellText = [this](PVirtualAxisItem row, PVirtualAxisItem col, QString& t) { t = texts[{row, col}]; };
    // Each committed edit is logged and also written back into the map, so the grid then shows the
    // new value.
    grid.OnValueChanged = [this](PVirtualAxisItem row, PVirtualAxisItem col, const QString& v) {
      stored.emplace_back(row, col, v);
      texts[{row, col}] = v;
    };
    grid.resize(width, height);
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    Pump(&grid);
  }
};
