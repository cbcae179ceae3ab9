#pragma once
// What the general settings page tests look up on the page: a switch row by its label, and its
// switch.

#include "Screens/Config/config_layout.h"
#include "Screens/app_configs_screen.h"

#include <QString>
#include <QWidget>

namespace settingstest {

// The switch row labelled `label` on `page`, or none.
inline QWidget *switchRowOf(AppConfigsScreen *page, const QString &label)
{
    for (QWidget *row : page->body()->findChildren<QWidget *>(QStringLiteral("switchRow")))
        if (row->accessibleName() == label)
            return row;
    return nullptr;
}

// The switch of that row, or none.
inline config_layout::SettingsSwitch *switchOf(AppConfigsScreen *page, const QString &label)
{
    QWidget *row = switchRowOf(page, label);
    return row ? row->findChild<config_layout::SettingsSwitch *>() : nullptr;
}

} // namespace settingstest
