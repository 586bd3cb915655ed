#pragma once

#include "ui/GridColumn.h"

#include <vector>

// The column layouts of the group stamping window's two grids. Each column's name is its field
// name, which a header click sorts by.
namespace group {

// The Solomon project transactions: 28 columns.
std::vector<ui::GridColumn> projectColumns();
// The AP distribution transactions: 24 columns.
std::vector<ui::GridColumn> apColumns();

}  // namespace group
