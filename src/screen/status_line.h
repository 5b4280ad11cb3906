// The sysop's two status rows (24 and 25) and the key help that HOME puts in their place.
#pragma once

// Recomputes the session's time counters and, with the local display on, redraws the rows.
void DrawStatusLine();
void ToggleHelpLine();
