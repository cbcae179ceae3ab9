#include "Screens/Config/config_routes.h"

#include "Screens/Config/config_layout.h"
#include "Screens/nfe_comandas.h"
#include "Screens/Config/connect_prod.h"
#include "Screens/Config/new_cate.h"
#include "Screens/Config/obs_pre.h"
#include "Screens/Config/imp_config.h"
#include "Screens/Config/vincula_imp.h"

#include <QVBoxLayout>

ConfigPlaceholder::ConfigPlaceholder(const QString &route, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(route);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ConfigPlaceholder { background: #f5f5f5; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(config_layout::settingsBar(title, this, true));
    column->addStretch(1);
}

namespace config_routes {

// Names are matched exactly and case-sensitively, and an unknown name returns nullptr for the
// caller to handle. Each page is returned without a parent, so the caller owns it.
QWidget *make(const QString &route)
{
    // One line per page: replace the placeholder with the page once it is in.
    if (route == QLatin1String("new_cate"))
        return new new_cate;
    if (route == QLatin1String("connect_prod"))
        return new connect_prod;
    if (route == QLatin1String("imp_config"))
        return new imp_config;
    if (route == QLatin1String("VinculaImp"))
        return new VinculaImp;
    if (route == QLatin1String("ObsPre"))
        return new ObsPre;
    if (route == QLatin1String("Nfe_comandas"))
        return new Nfe_comandas;
    return nullptr;
}

} // namespace config_routes
