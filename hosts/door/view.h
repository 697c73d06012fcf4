// The part of the 80 x 25 page a caller's screen shows.  A screen of fewer
// than 25 rows shows the bottom of the page (rows 2..25 on 24 rows: the
// programs keep a bar with their version on row 25), moved up only as far
// as the cursor needs while it is shown above that: a field being typed in
// is always in view.  A screen narrower than 80 columns shows the left part.
#pragma once

#include "hosts/ansi/screen_model.h"

namespace hosts::door {

// The first page row (0-based) shown on `view_rows` rows.
int view_top(int page_rows, int view_rows, bool cursor_visible, int cursor_row);

// The rows and columns of `page` a screen of `columns` x `rows` shows.
void build_view(const ansi::Grid& page, int columns, int rows, ansi::Grid& out);

}  // namespace hosts::door
