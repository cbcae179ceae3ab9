#pragma once
// Every screen of the application under its route name: the one place that knows them all. The
// entry fills the route table with it before the first page shows; screens then open one another
// by name (Widgets/routes.h) and never include each other. Tests of the screens fill it the same.

#include "Screens/Config/alte_categoria.h"
#include "Screens/Config/alte_imp.h"
#include "Screens/Config/connect_prod.h"
#include "Screens/Config/imp_config.h"
#include "Screens/Config/new_cate.h"
#include "Screens/Config/new_subdept.h"
#include "Screens/Config/obs_pre.h"
#include "Screens/Config/obs_pre_depat.h"
#include "Screens/Config/vincula_imp.h"
#include "Screens/addprod_screen.h"
#include "Screens/app_configs_screen.h"
#include "Screens/cmd_screen.h"
#include "Screens/config_options.h"
#include "Screens/init_screen.h"
#include "Screens/nfe_comandas.h"
#include "Screens/prods_screen.h"
#include "Screens/search_prod_screen.h"
#include "Screens/update_app_page.h"
#include "Splash_Screen/splash_screen.h"
#include "Widgets/routes.h"

namespace app_routes {

// A route whose screen takes no arguments.
template<typename R, typename Screen>
void addPlain(std::function<void(QWidget *)> refresh = {})
{
    Routes::add<R>([](const R &) -> QWidget * { return new Screen; }, std::move(refresh));
}

inline void fill()
{
    addPlain<route::SplashScreen, SplashScreen>();
    addPlain<route::InitScreen, InitScreen>();
    // A scanned product's way back redraws the product screen it returns to.
    addPlain<route::Prods_Screen, Prods_Screen>([](QWidget *page) {
        if (auto *screen = qobject_cast<Prods_Screen *>(page))
            screen->atualizaItens();
    });
    addPlain<route::AddProd_Screen, AddProd_Screen>();
    addPlain<route::Cmd_Screen, Cmd_Screen>();
    addPlain<route::SearchProdScreen, SearchProdScreen>();
    addPlain<route::ConfigOptions, ConfigOptions>();
    Routes::add<route::AppConfigsScreen>(
        [](const route::AppConfigsScreen &args) -> QWidget * { return new AppConfigsScreen(args.avancado); });
    addPlain<route::UpdateAppPage, UpdateAppPage>();
    addPlain<route::Nfe_comandas, Nfe_comandas>();
    addPlain<route::new_cate, new_cate>();
    Routes::add<route::AltCate>([](const route::AltCate &args) -> QWidget * { return new AltCate(args.categoria); });
    addPlain<route::connect_prod, connect_prod>();
    addPlain<route::imp_config, imp_config>();
    Routes::add<route::AltImp>([](const route::AltImp &args) -> QWidget * { return new AltImp(args.imp); });
    addPlain<route::VinculaImp, VinculaImp>();
    Routes::add<route::subdept>([](const route::subdept &args) -> QWidget * { return new subdept(args.dept); });
    addPlain<route::ObsPre, ObsPre>();
    Routes::add<route::ObsPreDepat>([](const route::ObsPreDepat &args) -> QWidget * { return new ObsPreDepat(args.depart); });
}

} // namespace app_routes
