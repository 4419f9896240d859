#pragma once

class QTabWidget;

// Puts every page of the tabs into a scroll area, so a page that cannot
// shrink to a small window scrolls instead of being cut off.
void makeTabsScroll(QTabWidget* tabs);
