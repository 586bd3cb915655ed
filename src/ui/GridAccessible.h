#pragma once

namespace ui {

// Gives every GridView, once per process, an accessible table that reads the selection from the
// grid's own list: Qt's own table asks the view's selection model, which the grid keeps empty.
void installGridAccessibility();

}  // namespace ui
