/*
 * Wraps each tab page that is not already a QScrollArea in a frameless, resizable scroll area at
 * the same index and label, so a second call changes nothing.
 */
#include "ScrollingTabs.h"

#include <QScrollArea>
#include <QTabWidget>

void makeTabsScroll(QTabWidget* tabs) {
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        if (qobject_cast<QScrollArea*>(page))
            continue;
        const QString text = tabs->tabText(i);
        tabs->removeTab(i);
        auto* area = new QScrollArea;
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidget(page);
        tabs->insertTab(i, area, text);
    }
    // Removing and reinserting tabs can move the current tab, so the earlier one is restored.
    tabs->setCurrentIndex(current);
}
