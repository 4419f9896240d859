#pragma once

// Figures of the whole programs: syncs at a start that changes nothing, the
// companion's listing against the sqlite3 shell, the start of the window on
// a big home against an empty one. 0 when all ran.
int reportWholePrograms();
