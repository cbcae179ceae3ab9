#pragma once
// The settings pages the menu opens, by name. Each name gives one line in config_routes.cpp: a
// page that is not built yet opens a placeholder under its caption, so wiring a finished page in
// is replacing that line.

#include <QString>
#include <QWidget>

namespace config_routes {

// The page named `route` ("new_cate", "connect_prod", "imp_config", "VinculaImp", "ObsPre"), new;
// nullptr for a name no tile has.
QWidget *make(const QString &route);

} // namespace config_routes

// What stands in for a settings page not built yet: its bar with the way back, an empty body.
class ConfigPlaceholder : public QWidget
{
    Q_OBJECT
public:
    ConfigPlaceholder(const QString &route, const QString &title, QWidget *parent = nullptr);
};
